// The window files of the sample data against the screens that read them:
// every file that an edition lists loads into a window, its type is known,
// and each widget its screen looks up by id is there with its class. Add a
// row to kScreens when a screen comes that looks widgets up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/data/localization.h"
#include "engine/data/plist.h"
#include "engine/base/text.h"
#include "engine/gui/button.h"
#include "engine/gui/label.h"
#include "engine/gui/linebox.h"
#include "engine/gui/window_manager.h"
#include "game/play/hud_layer.h"
#include "game/screens/title.h"
#include "game/screens/title_top.h"
#include "game/screens/window_factory.h"
#include "game_fixture.h"

namespace {

namespace fs = std::filesystem;
using KSM::KC_GUI_OBJECT;

std::string BuildResources() {
    const char* binary = std::getenv("KSM_BINARY_DIR");
    return std::string(binary ? binary : ".") + "/Resources/";
}

// "group file" as a path under the Resources.
std::string PathOf(const std::string& resourceName) {
    const size_t blank = resourceName.find(' ');
    if (blank == std::string::npos) return BuildResources() + resourceName;
    return BuildResources() + resourceName.substr(0, blank) + "/" + resourceName.substr(blank + 1);
}

// One widget a screen finds by id, and the class it must be.
struct KSWidgetRule {
    int32_t id;
    const char* kind;
    std::function<bool(KC_GUI_OBJECT*)> fits;
};

template <typename T>
KSWidgetRule Of(int32_t id, const char* kind) {
    return {id, kind, [](KC_GUI_OBJECT* o) { return dynamic_cast<T*>(o) != nullptr; }};
}
KSWidgetRule Any(int32_t id) {
    return {id, "any widget", [](KC_GUI_OBJECT* o) { return o != nullptr; }};
}

// By window type: the widgets its class looks up (and, for the title, the
// buttons it answers).
const std::map<std::string, std::vector<KSWidgetRule>>& Screens() {
    using KSM::KC_GUI_BUTTON5;
    using KSM::KC_GUI_LINEBOX;
    using KSM::KC_GUI_WLABEL;
    static const std::map<std::string, std::vector<KSWidgetRule>> screens = {
        {"SG_WINDOW_TITLE",
         {Of<KC_GUI_BUTTON5>(1, "button"), Of<KC_GUI_BUTTON5>(2, "button"), Of<KC_GUI_BUTTON5>(3, "button"),
          Of<KC_GUI_BUTTON5>(4, "button"), Of<KC_GUI_BUTTON5>(5, "button"), Of<KC_GUI_BUTTON5>(6, "button"),
          Of<KC_GUI_BUTTON5>(7, "button")}},
        {"SG_WINDOW_TITLE_TOP", {Any(SG_WINDOW_TITLE_TOP::kAnchor), Of<KC_GUI_BUTTON5>(3, "button")}},
        {"G_WINDOW_EDITBOX",
         {Of<KC_GUI_LINEBOX>(2, "edit line"), Of<KC_GUI_BUTTON5>(3, "button"), Of<KC_GUI_BUTTON5>(4, "button"),
          Of<KC_GUI_WLABEL>(5, "label")}},
        // "No" (4) is optional: a message that only informs has OK alone.
        {"G_WINDOW_CONFIRM", {Of<KC_GUI_WLABEL>(2, "label"), Of<KC_GUI_BUTTON5>(3, "button")}},
    };
    return screens;
}

// The window files of one list ("scenes" or "gameplay_windows").
std::vector<std::string> WindowFiles(const std::string& listName) {
    pugi::xml_document list;
    if (!list.load_file(PathOf(listName).c_str())) return {};
    std::vector<std::string> files;
    for (pugi::xml_node scene : list.document_element().children())
        if (pugi::xml_attribute file = scene.attribute("file")) files.push_back(file.as_string());
    return files;
}

// Every list that some edition names, once, and whether the level's HUD
// layer loads it (its "gameplay_windows") rather than the main manager.
std::map<std::string, bool> EditionLists() {
    const std::string text = [] {
        std::ifstream in(PathOf("data/share/main/other editions.plist"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    KSM::gPlist editions;
    EXPECT_TRUE(editions.loadBuffer(text.data(), static_cast<unsigned>(text.size())));
    std::map<std::string, bool> lists;
    for (const auto& entry : editions.getEntries()) {
        const KSM::gPlist edition = editions.getPlist(entry.first.c_str());
        for (const char* key : {"scenes", "gameplay_windows"}) {
            const std::string list = edition.getString(key);
            if (!list.empty()) lists[list] = std::string(key) == "gameplay_windows";
        }
    }
    return lists;
}

// The window as its manager makes it: the registry first, then the main
// manager's factory or the HUD layer's.
std::unique_ptr<KSM::KCWindow> MakeWindow(const pugi::xml_document& document, bool hud) {
    const KSM::KCWindowManager::WindowFactory hudFactory = &gcHUD_Layer::CreateHUD;
    KSM::KCWindowManager windows(hud ? hudFactory : &CreateGameWindow, nullptr);
    if (KSM::KCWindow* window = windows.CreateFromDocument(document)) return std::unique_ptr<KSM::KCWindow>(window);
    return std::unique_ptr<KSM::KCWindow>(windows.GetFactory()(document));
}

struct KSLoaded {
    std::string list;
    bool hud = false;
    std::string file;
    std::string type;
    std::unique_ptr<KSM::KCWindow> window;
};

std::vector<KSLoaded> LoadEveryWindow() {
    std::vector<KSLoaded> loaded;
    for (const auto& list : EditionLists())
        for (const std::string& file : WindowFiles(list.first)) {
            pugi::xml_document document;
            EXPECT_TRUE(document.load_file(PathOf(file).c_str())) << file;
            KSLoaded entry;
            entry.list = list.first;
            entry.hud = list.second;
            entry.file = file;
            entry.type = document.document_element().attribute("_type").as_string();
            entry.window = MakeWindow(document, list.second);
            loaded.push_back(std::move(entry));
        }
    return loaded;
}

// Window classes take their resources when they load: the engine and the
// facade are up on the sample data.
class WindowContractTest : public game_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(StartGame());
    }
};

TEST_F(WindowContractTest, EveryListedWindowFileLoadsAndIsOfAKnownType) {
    const std::vector<KSLoaded> windows = LoadEveryWindow();
    ASSERT_FALSE(windows.empty());
    std::set<std::string> names;
    std::set<std::pair<std::string, std::string>> perList;
    for (const KSLoaded& entry : windows) {
        ASSERT_NE(entry.window, nullptr) << entry.file << " (type \"" << entry.type << "\")";
        names.insert(entry.window->GetName());
        // A manager finds a window by its name: one per name in each list.
        EXPECT_TRUE(perList.insert({entry.list, entry.window->GetName()}).second)
            << entry.list << " has two windows named " << entry.window->GetName();
    }
    // Every window the title opens or closes by name.
    for (const char* name : {"title", "title_top", "title_logo", "title_exit", "mode_select", "options",
                             "player_enter_name", "trophy", "help", "player_list", "shop", "window_background",
                             "window_black_screen"})
        EXPECT_TRUE(names.count(name)) << name;
}

TEST_F(WindowContractTest, EachWidgetAScreenLooksUpIsThereWithItsClass) {
    int checked = 0;
    for (const KSLoaded& entry : LoadEveryWindow()) {
        const auto rules = Screens().find(entry.type);
        if (rules == Screens().end() || !entry.window) continue;
        for (const KSWidgetRule& rule : rules->second) {
            KC_GUI_OBJECT* widget = entry.window->GetGuiRoot()->FindById(rule.id);
            EXPECT_TRUE(rule.fits(widget)) << entry.file << ": id " << rule.id << " must be a " << rule.kind;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// The shipped title: the class for each part, buttons 1 to 7 clicking with
// their sound, and no offer-wall button, since no provider serves it here.
TEST_F(WindowContractTest, TheTitleWindowsAreOfTheirClasses) {
    std::map<std::string, KSM::KCWindow*> byName;
    std::vector<KSLoaded> windows = LoadEveryWindow();
    for (KSLoaded& entry : windows)
        if (entry.window && !entry.hud) byName[entry.window->GetName()] = entry.window.get();

    EXPECT_NE(dynamic_cast<SG_WINDOW_TITLE*>(byName["title"]), nullptr);
    EXPECT_NE(dynamic_cast<SG_WINDOW_TITLE_TOP*>(byName["title_top"]), nullptr);
    EXPECT_NE(dynamic_cast<KSM::KCWindow_Confirm*>(byName["title_exit"]), nullptr);
    EXPECT_NE(dynamic_cast<KSM::KCWindow_Editbox*>(byName["player_enter_name"]), nullptr);
    for (const char* plain : {"window_background", "title_logo", "window_black_screen"})
        EXPECT_NE(dynamic_cast<KSM::KCWindow_Simple*>(byName[plain]), nullptr) << plain;

    KSM::KCWindow* title = byName["title"];
    ASSERT_NE(title, nullptr);
    for (int32_t id = 1; id <= 7; ++id) EXPECT_EQ(title->GetClickSound(id), "btnclick") << "button " << id;
    EXPECT_EQ(title->GetGuiRoot()->FindById(SG_WINDOW_TITLE::kOfferwall), nullptr);

    // The dialogs keep the title below them from input, and stand above it.
    for (const char* dialog : {"title_exit", "player_enter_name"}) {
        ASSERT_NE(byName[dialog], nullptr) << dialog;
        EXPECT_TRUE(byName[dialog]->IsModal()) << dialog;
        EXPECT_GT(byName[dialog]->GetLayer(), title->GetLayer()) << dialog;
    }
    ASSERT_NE(byName["window_black_screen"], nullptr);
    for (const auto& named : byName) {
        if (named.first == "window_black_screen") continue;
        EXPECT_GT(byName["window_black_screen"]->GetLayer(), named.second->GetLayer()) << named.first;
    }
    EXPECT_EQ(byName["window_black_screen"]->GetOpenType(), KSM::SH_FADE);
}

// Every text the title shows is a key that both languages translate.
TEST_F(WindowContractTest, TheTitleTextsAreTranslatedInEveryLanguage) {
    std::vector<std::string> keys = {"label_hello_player", "label_hello_player_with_name", "label_change_player"};
    std::vector<KSLoaded> windows = LoadEveryWindow();
    for (KSLoaded& entry : windows) {
        if (!entry.window) continue;
        const std::string name = entry.window->GetName();
        if (name != "title" && name != "title_top" && name != "title_exit" && name != "player_enter_name") continue;
        std::function<void(KC_GUI_OBJECT*)> walk = [&](KC_GUI_OBJECT* node) {
            auto* label = dynamic_cast<KSM::KC_GUI_WLABEL*>(node);
            if (label && !label->GetText().empty()) keys.push_back(KSM::WideToUtf8(label->GetText()));
            for (KC_GUI_OBJECT* child : node->GetChildren()) walk(child);
        };
        walk(entry.window->GetGuiRoot()->GetRoot());
    }
    ASSERT_GT(keys.size(), 10u);
    for (const char* language : {"en", "ru"}) {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_file((BuildResources() + "data/" + language + "/strings.xml").c_str())) << language;
        KSM::KCLocalization strings;
        strings.Load(document);
        for (const std::string& key : keys)
            EXPECT_STRNE(strings.GetText(key.c_str()), key.c_str()) << language << " lacks " << key;
    }
    // The greeting takes the name as its one argument.
    pugi::xml_document english;
    ASSERT_TRUE(english.load_file((BuildResources() + "data/en/strings.xml").c_str()));
    KSM::KCLocalization strings;
    strings.Load(english);
    const std::string greeting = strings.GetText("label_hello_player_with_name");
    EXPECT_NE(greeting.find("%s"), std::string::npos);
    EXPECT_EQ(greeting.find('%'), greeting.rfind('%'));
}

}  // namespace
