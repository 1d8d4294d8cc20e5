#!/usr/bin/env python3
"""Writes the property-list fixtures of the data tests with real peers:
python3's plistlib (XML and binary) and libplist's plistutil.

Run from anywhere: python3 tests/data/data/plist/make_fixtures.py
"""
import datetime
import os
import plistlib
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def sample():
    return {
        "name": "Player One",
        "money": 1500,
        "negative": -42,
        "big": 2**40 + 7,
        "ratio": 0.25,
        "on": True,
        "off": False,
        "blob": bytes(range(60)),
        "emptydata": b"",
        "empty": "",
        "when": datetime.datetime(2020, 1, 2, 3, 4, 5),
        "list": [1, "two", 3.5, [], {}],
        "nested": {"inner": "x", "count": 3},
    }


def main():
    # XML may hold any UTF-8 text.
    xml_sample = sample()
    xml_sample["unicode"] = "Привет"
    write("sample_plistlib.xml", plistlib.dumps(xml_sample, fmt=plistlib.FMT_XML))

    # Binary without non-ASCII text (plistlib writes that as UTF-16).
    write("sample_plistlib.bplist", plistlib.dumps(sample(), fmt=plistlib.FMT_BINARY))
    write("unicode_plistlib.bplist",
          plistlib.dumps({"unicode": "Привет"}, fmt=plistlib.FMT_BINARY))

    # The writer's golden cases.
    golden = {
        "golden_a1.bplist": {"a": 1},
        "golden_int255.bplist": {"a": 255},
        "golden_int256.bplist": {"a": 256},
        "golden_int65536.bplist": {"a": 65536},
        "golden_int_minus1.bplist": {"a": -1},
        "golden_text15.bplist": {"a": "abcdefghijklmno"},
        "golden_nested.bplist": {"a": [1, 2], "b": {"c": 3}},
    }
    for name, value in golden.items():
        write(name, plistlib.dumps(value, fmt=plistlib.FMT_BINARY, sort_keys=True))

    # libplist's own encodings of the samples.
    def plistutil(src, dst, fmt):
        subprocess.run(["plistutil", "-i", os.path.join(HERE, src), "-o", os.path.join(HERE, dst),
                        "-f", fmt], check=True)

    plistutil("sample_plistlib.bplist", "sample_plistutil.bplist", "bin")
    plistutil("sample_plistlib.bplist", "sample_plistutil.xml", "xml")
    plistutil("sample_plistlib.xml", "unicode_plistutil.bplist", "bin")


if __name__ == "__main__":
    main()
