#pragma once
// The facade up as the start-up leaves it, the language mounted, and the
// controller's data initialisation left to the test (with a stand-in level).

#include <string>

#include "fake_gameplay.h"
#include "game/core/game.h"
#include "game_fixture.h"

namespace game_test {

// The facade up as the start-up leaves it, the language mounted; the
// controller's initialisation is the test's.
class ControllerFixture : public EngineFixture {
protected:
    void TearDown() override {
        gcGame::SetGameplayMaker(nullptr);
        EngineFixture::TearDown();
    }

    bool StartFacade() {
        if (!StartGame())
            return false;
        game = App()->GetGame();
        return App()->MountLanguage("data/share/main/other resource_list.xml");
    }

    // The sample with a level in play.
    bool InitGame() {
        gcGame::SetGameplayMaker(&FakeGameplay::Make);
        return StartFacade() && game->Init();
    }

    static void SetEditionFlag(const char* key, bool value) {
        const std::string path = GameFolders::Resources() + "/data/share/main/other/editions.plist";
        std::string text = GameFolders::Read(path);
        const std::string from = std::string("<key>") + key + "</key>\n\t\t<" + (value ? "false" : "true") + "/>";
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << key;
        text.replace(at, from.size(), std::string("<key>") + key + "</key>\n\t\t<" + (value ? "true" : "false") + "/>");
        GameFolders::Write("data/share/main/other/editions.plist", text);
    }

    // Adds these keys and values (plist text) to the sample's pair edition.
    static void AddToPairEdition(const std::string& entries) {
        const std::string path = GameFolders::Resources() + "/data/share/main/other/editions.plist";
        std::string text = GameFolders::Read(path);
        const std::string pair = "<key>pair</key>\n\t<dict>\n";
        const size_t at = text.find(pair);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + pair.size(), entries);
        GameFolders::Write("data/share/main/other/editions.plist", text);
    }

    gcGame* game = nullptr;
};

}  // namespace game_test
