#pragma once
// Settings a flow changes in the Resources copy before the game starts
// (after the harness is made: making it restores the build's Resources).

#include <regex>
#include <string>

#include "harness.h"

namespace flow {

// Every edition without its first player: the first run has nobody to greet.
inline void EditionsWithoutDefaultPlayer() {
    const char* const editions = "data/share/main/other/editions.plist";
    std::string text = KCFlowFolders::Read(KCFlowFolders::Resources() + "/" + editions);
    text = std::regex_replace(text, std::regex("<key>default_player</key>\\s*<true/>"),
                              "<key>default_player</key>\n\t\t<false/>");
    KCFlowFolders::Write(editions, text);
}

// The edition the game starts in ("pair", "chain", "bowling").
inline void SelectEdition(const std::string& edition) {
    const std::string settings = KCFlowFolders::Read(KCFlowFolders::Resources() + "/game.plist");
    KCFlowFolders::Write("game.plist", std::regex_replace(settings, std::regex("<key>edition</key>\\s*<string>[^<]*</string>"),
                                                          "<key>edition</key>\n\t<string>" + edition + "</string>"));
}

// The language "game.plist" names ("en", "ru").
inline void SelectLanguage(const std::string& language) {
    const std::string settings = KCFlowFolders::Read(KCFlowFolders::Resources() + "/game.plist");
    KCFlowFolders::Write("game.plist", std::regex_replace(settings, std::regex("<key>lang</key>\\s*<string>[^<]*</string>"),
                                                          "<key>lang</key>\n\t<string>" + language + "</string>"));
}

// The edition's bonus cards pay counters only. A bonus is drawn from a table
// seeded by the clock's seconds, and its clearing bonus removes every free
// special at once, pairs that no click chose: a flow that counts its pairs or
// aims at a result would follow the clock. That bonus pays money instead.
// False when the edition's settings have no such bonus.
inline bool BonusesPayCountersOnly(const std::string& edition) {
    const std::string settings = "data/share/main/other/gameplay_" + edition + ".xml";
    const std::string original = KCFlowFolders::Read(KCFlowFolders::Resources() + "/" + settings);
    const std::string counters =
        std::regex_replace(original, std::regex("type=\"clear_specials\""), "type=\"player_money\"");
    KCFlowFolders::Write(settings, counters);
    return counters != original;
}

}  // namespace flow
