#!/usr/bin/env python3
"""Writes the sample level packs: Resources/Pack01..Pack03, each with a
Description.xml and ten level files level_01.xml .. level_10.xml.

Every level lays its cards out in two or three shallow layers: a grid on the
table, cards over the meeting points of that grid, and on some levels a few
cards over those. A card covers every card of a lower layer whose 80 x 112
cell it overlaps, and the cover links ("under" on the covering card, "over"
on the covered one) are computed from that geometry, so they always agree.
Each level has exactly ten special cards (the ten pins of a bowling frame),
most of them on the upper layers, a few bonus cards, and a stock that makes
the number of dealt cards a multiple of four (every rank then comes an even
number of times). Every deal of these levels can be finished in each edition:
the layouts are shallow, and the stock of at least 16 cards gives the chain
rules enough cards to follow.

A level tile separates its score line with "/": a score and its total read
6/8, and the bowling edition shows the slashes between balls as blanks.

The layouts keep clear of the HUD at the top (70 px) and the add deck at the
bottom (130 px) of the 1024 x 768 table. The output is the same on every run.

Usage: python3 tools/levels/make_levels.py [Resources folder]
"""

import os
import random
import sys

CARD_W, CARD_H = 80, 112
STEP_X, STEP_Y = 88, 120
TABLE_W = 1024
TOP, BOTTOM = 70, 768 - 130
SPECIALS = 10
LEVELS_PER_PACK = 10


class Card:
    def __init__(self, x, y, layer, angle=0.0):
        self.x, self.y, self.layer, self.angle = x, y, layer, angle
        self.id = 0
        self.special = False
        self.under = []
        self.over = []


def overlaps(a, b):
    return abs(a.x - b.x) < CARD_W and abs(a.y - b.y) < CARD_H


def layout(rng, rows, cols, blocks, top_cards):
    """A grid of rows x cols, cards over some of its 2 x 2 blocks, and up to
    top_cards cards over pairs of those."""
    width = (cols - 1) * STEP_X
    height = (rows - 1) * STEP_Y
    left = (TABLE_W - width) / 2
    top = TOP + ((BOTTOM - TOP) - height) / 2
    cards = []
    for r in range(rows):
        for c in range(cols):
            cards.append(Card(left + c * STEP_X, top + r * STEP_Y, 0))
    middle = []
    for r in range(rows - 1):
        for c in range(cols - 1):
            if blocks(r, c):
                angle = rng.choice([0.0, 0.0, -3.0, 3.0])
                middle.append(Card(left + (c + 0.5) * STEP_X, top + (r + 0.5) * STEP_Y, 1, angle))
    cards.extend(middle)
    # Third-layer cards sit between two neighbouring middle cards of a row.
    pairs = [(a, b) for a in middle for b in middle
             if a.y == b.y and 0 < b.x - a.x <= 2 * STEP_X + 1]
    rng.shuffle(pairs)
    used = set()
    placed = 0
    for a, b in pairs:
        if placed >= top_cards or id(a) in used or id(b) in used:
            continue
        used.update((id(a), id(b)))
        cards.append(Card((a.x + b.x) / 2, a.y, 2))
        placed += 1
    return cards


def link(cards):
    for i, card in enumerate(cards):
        card.id = i + 1
    for upper in cards:
        for lower in cards:
            if lower.layer < upper.layer and overlaps(upper, lower):
                upper.under.append(lower.id)
                lower.over.append(upper.id)


def pick_specials(rng, cards):
    # Most specials lie on the upper layers, face up or under one card, and
    # one or two on the grid beneath: a frame opens part of the table, and a
    # strike stays within reach of a single pass through the stock.
    grid = [card for card in cards if card.layer == 0]
    upper = [card for card in cards if card.layer > 0]
    on_grid = 1 + rng.randrange(2)
    # Two plain cards stay on top, so the gold of the specials stands out.
    chosen = rng.sample(upper, max(0, min(len(upper) - 2, SPECIALS - on_grid)))
    chosen.extend(rng.sample(grid, SPECIALS - len(chosen)))
    for card in chosen:
        card.special = True


SHAPES = [
    # rows, cols, which 2 x 2 blocks get a middle card, third-layer cards
    (3, 8, lambda r, c: c % 2 == 0, 0),
    (3, 9, lambda r, c: (r + c) % 2 == 0, 1),
    (4, 7, lambda r, c: c % 2 == 1, 0),
    (3, 10, lambda r, c: c % 3 != 2, 2),
    (4, 8, lambda r, c: (r + c) % 2 == 1, 0),
    (3, 7, lambda r, c: True, 2),
    (4, 6, lambda r, c: c % 2 == 0 or r == 1, 1),
    (3, 9, lambda r, c: c % 2 == 1, 2),
    (4, 9, lambda r, c: (r + c) % 3 == 0, 0),
    (4, 8, lambda r, c: c in (1, 3, 5) or r == 1, 2),
]


def fmt(value):
    text = ("%.2f" % value).rstrip("0").rstrip(".")
    return text if text not in ("-0", "") else "0"


def level_xml(index, cards, bonus, stock):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<level levelNumber="%d" numberOfBonusCards="%d" numberOfCardsInStockPile="%d" deck="">'
             % (index, bonus, stock)]
    for card in cards:
        attrs = 'id="%d" zLayer="%d" x="%s" y="%s" angle="%s" assignedValue="-1" isSpecial="%s"' % (
            card.id, card.layer, fmt(card.x), fmt(card.y), fmt(card.angle),
            "true" if card.special else "false")
        if not card.under and not card.over:
            lines.append('  <card %s/>' % attrs)
            continue
        lines.append('  <card %s>' % attrs)
        for other in card.under:
            lines.append('    <under>%d</under>' % other)
        for other in card.over:
            lines.append('    <over>%d</over>' % other)
        lines.append('  </card>')
    lines.append('</level>')
    return "\n".join(lines) + "\n"


def description_xml(pack, target):
    small = 'FONT="data/share/font font_small.xml" FONT_TEXTURE="data/share/font font_small.png"'
    med = 'FONT="data/share/font font_med.xml" FONT_TEXTURE="data/share/font font_med.png"'
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<description>',
             '  <resource_list/>',
             '  <pack name="pack_%02d" score_2_win="%d" score_2_win_mobile="%d"' % (pack, target, target),
             '        background="data/share/image/table table_bg.png" size="260 64" show_lvl_number="true">',
             '    <GUI>',
             '      <BUTTON5 ID="1" TEXTURE="data/share/image/gui btn_wide.png"><POSITION>0 0</POSITION>',
             '        <CONTEXT>',
             '          <WLABEL ID="2" %s HOT_SPOT="4" TEXT="pack_%02d"><POSITION>0 -11</POSITION></WLABEL>' % (small, pack),
             '          <WLABEL ID="3" %s HOT_SPOT="4" TEXT=""><POSITION>0 14</POSITION></WLABEL>' % small,
             '        </CONTEXT>',
             '      </BUTTON5>',
             '    </GUI>',
             '    <levels cols="5" rows="2" interval_x="14" interval_y="14" pos="0 -185" turn_type="MOMENTAL">']
    for level in range(1, LEVELS_PER_PACK + 1):
        lines += ['      <level file="level_%02d.xml" size="180 56" spaces="/">' % level,
                  '        <GUI>',
                  '          <BUTTON5 ID="1" TEXTURE="data/share/image/gui btn_medium.png"><POSITION>0 0</POSITION>',
                  '            <CONTEXT>',
                  '              <WLABEL ID="2" %s HOT_SPOT="4" TEXT=""><POSITION>0 -10</POSITION></WLABEL>' % med,
                  '              <WLABEL ID="3" %s HOT_SPOT="4" TEXT=""><POSITION>0 14</POSITION></WLABEL>' % small,
                  '            </CONTEXT>',
                  '          </BUTTON5>',
                  '        </GUI>',
                  '      </level>']
    lines += ['    </levels>', '  </pack>', '</description>']
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    resources = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources", "Resources")
    for pack in range(1, 4):
        folder = os.path.join(resources, "Pack%02d" % pack)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "Description.xml"), "w", encoding="utf-8") as out:
            out.write(description_xml(pack, 50 + 10 * pack))
        for index in range(LEVELS_PER_PACK):
            rng = random.Random(pack * 100 + index)
            rows, cols, blocks, top_cards = SHAPES[(index + 3 * (pack - 1)) % len(SHAPES)]
            cards = layout(rng, rows, cols, blocks, top_cards)
            link(cards)
            pick_specials(rng, cards)
            bonus = 2 + (index + pack) % 3
            stock = 16
            while (len(cards) + stock) % 4:
                stock += 1
            path = os.path.join(folder, "level_%02d.xml" % (index + 1))
            with open(path, "w", encoding="utf-8") as out:
                out.write(level_xml(index, cards, bonus, stock))


if __name__ == "__main__":
    main()
