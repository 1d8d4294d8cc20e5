// The trophy album and the trophy popup on the sample data, in process: the
// windows loaded from their files, the trophies from the trophies file, the
// popup filled through the controller and both driven by clicks.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/base/text.h"
#include "engine/gui/button.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/page_number.h"
#include "engine/services/trophy.h"
#include "game/screens/screen_support.h"
#include "game/screens/trophy_window.h"
#include "screens_fixture.h"

namespace {

using game_test::GameFolders;
using game_test::ScreensFixture;

// Checks the trophy popup and the trophy album as windows built from resource files, against the
// trophies the application holds. Start sets up the screens, the trophies, the windows, the
// command observer and a player, in that order, and has to run before Album or Popup is used. The
// observer writes the game's commands into one list, which the popup tests compare as an exact
// sequence. The album tests compare tiles, arrows and page dots with the trophy list, and one of
// them is repeated for each language.
const char* const kTrophyFile = "data/share/main/other trophies.xml";

// The edges of a texture rectangle, in the order in which TexelOf reads GetTexel's array.
struct KSTexel {
    float left, top, right, bottom;
};

// Takes a G_SPRITE reference, so a trophy's picture and the animation of an image widget go
// through the same conversion and can be compared.
KSTexel TexelOf(const KSM::G_SPRITE& sprite) {
    float rect[4];
    sprite.GetTexel(rect);
    return {rect[0], rect[1], rect[2], rect[3]};
}

// EXPECT_FLOAT_EQ allows for rounding in the last places. The text in what is added to each
// failure, so in the loop over the tiles the message names the trophy.
void ExpectSameTexel(const KSTexel& a, const KSTexel& b, const std::string& what) {
    EXPECT_FLOAT_EQ(a.left, b.left) << what;
    EXPECT_FLOAT_EQ(a.top, b.top) << what;
    EXPECT_FLOAT_EQ(a.right, b.right) << what;
    EXPECT_FLOAT_EQ(a.bottom, b.bottom) << what;
}

class TrophyScreensTest : public ScreensFixture {
protected:
    void PrepareResources() override {
        // A title to come back to, and the popup under its registry name.
        GameFolders::Write("data/share/main/other/trophy_test_title.xml",
                           "<window _type=\"G_WINDOW_SIMPLE\" _name=\"title\"><GUI/></window>");
        GameFolders::Write("data/share/main/other/trophy_test_background.xml",
                           "<window _type=\"G_WINDOW_SIMPLE\" _name=\"window_background\"><GUI/></window>");
        // A second type name for the popup's class. Its window name differs from "trophy_get", so
        // Popup() still finds the window that came from the popup's own file.
        GameFolders::Write("data/share/main/other/trophy_test_registry.xml",
                           "<window _type=\"SG_WINDOW_TROPHY_GET\" _name=\"trophy_get_registry\"><GUI/></window>");
    }

    // The language is a folder such as "data/en"; when it is empty, StartScreens gets the empty
    // string and the choice is left to it.
    void Start(const std::string& language = "") {
        StartScreens(1600, 1200, language);
        pugi::xml_document* trophies = KSM::gResourceRepository->GetXml(kTrophyFile);
        ASSERT_NE(trophies, nullptr);
        ASSERT_TRUE(App()->GetTrophies()->Load(trophies->document_element()));
        KSM::gResourceRepository->Release(kTrophyFile);
        // The trophies are loaded before the windows because the album has one tile for each
        // trophy, and the tests count those tiles without opening the album first.
        for (const char* file : {"window_trophy", "window_trophy_get", "trophy_test_title", "trophy_test_background"}) {
            KSM::KCWindow* window = windows->LoadWindow(std::string("data/share/main/other ") + file + ".xml");
            ASSERT_NE(window, nullptr) << file;
            windows->LocalizeWindowTree(window);
        }
        // From here on every reported command lands in the list. The popup tests compare it
        // without clearing it first, so nothing in the rest of Start may send a command.
        App()->GetGame()->SetCommandObserver(&commands, &Record);
        MakeCurrent(L"Collector");
    }
    // The observer points into this fixture, so it is detached before the base class tears the
    // game down. The condition covers a test that stopped before there was an application or a
    // game.
    void TearDown() override {
        if (App() && App()->GetGame())
            App()->GetGame()->SetCommandObserver(nullptr, nullptr);
        ScreensFixture::TearDown();
    }

    KSM::G_TROPHY* Trophy(const char* name) { return App()->GetTrophies()->Find(name); }
    // The cast gives null when the window is of another class, which is how the first test tells
    // that a type name made the right one.
    gcWindow_TrophyGet* Popup() { return dynamic_cast<gcWindow_TrophyGet*>(windows->Find("trophy_get")); }
    gcWindow_Trophy* Album() { return dynamic_cast<gcWindow_Trophy*>(windows->Find("trophy")); }
    // A missing label gives an empty name, so the comparison in the test fails with a message
    // instead of reading through a null pointer. The popup itself must exist.
    std::wstring PopupName() {
        const KSM::KC_GUI_WLABEL* label = Popup()->GetView().name;
        return label ? label->GetText() : L"";
    }
    // Answers -1 when the album has no BUTTON5 under this id.
    int32_t State(int32_t id) {
        auto* button = dynamic_cast<KSM::KC_GUI_BUTTON5*>(Album()->GetGuiRoot()->FindById(id));
        return button ? button->GetState() : -1;
    }
    bool Disabled(int32_t id) { return State(id) == KSM::KC_GUI_BUTTON5::kDisabled; }

    // Static, because the observer is a plain function with a context pointer; the context is the
    // fixture's command list. Each command is copied into a string, so the pointer is not kept
    // after the call.
    static void Record(void* context, const char* command) {
        static_cast<std::vector<std::string>*>(context)->push_back(command);
    }

    std::vector<std::string> commands;
};

TEST_F(TrophyScreensTest, BothPopupTypeNamesAndTheAlbumTypeMakeTheirClasses) {
    Start();
    EXPECT_NE(Popup(), nullptr) << "\"gcWindow_TrophyGet\" through the factory";
    EXPECT_NE(Album(), nullptr) << "\"SG_WINDOW_TROPHY\" through the registry";
    KSM::KCWindow* registry = windows->LoadWindow("data/share/main/other trophy_test_registry.xml");
    EXPECT_NE(dynamic_cast<gcWindow_TrophyGet*>(registry), nullptr) << "\"SG_WINDOW_TROPHY_GET\" through the registry";
}

// Two trophies reached together: each gets its own showing, the later one
// first; the level is paused only by a showing that had a trophy, and told
// to resume after every showing.
TEST_F(TrophyScreensTest, PopupShowsTheLastPushedFirstAndPausesOnlyWithATrophy) {
    Start();
    gcGame* game = App()->GetGame();
    // Both trophies are pushed before Settle, while no showing has taken one yet, so the queue can
    // still be counted: two trophies and a null leave 2.
    game->ShowTrophyGet(Trophy("trophy_joker_01"));
    game->ShowTrophyGet(Trophy("trophy_joker_02"));
    game->ShowTrophyGet(nullptr);
    EXPECT_EQ(Popup()->GetQueue().size(), 2u) << "a null trophy is ignored";
    Settle();

    ASSERT_TRUE(IsOpen("trophy_get"));
    EXPECT_EQ(PopupName(), screen_support::Text("trophy_joker_02"));
    EXPECT_EQ(Popup()->GetView().reward->GetText(), L"Reward: 150 coins");
    // One pause and no resume yet: the first showing is still open and trophy_joker_01 waits in
    // the queue.
    EXPECT_EQ(commands, (std::vector<std::string>{"level_pause"}));

    // The close sends "level_resume"; the opening that was waiting then takes trophy_joker_01 and
    // pauses again. Two showings therefore give the four alternating commands checked below.
    ClickWidget("trophy_get", gcWindow_TrophyGet::kClose);
    Settle();
    ASSERT_TRUE(IsOpen("trophy_get")) << "the second queued opening";
    EXPECT_EQ(PopupName(), screen_support::Text("trophy_joker_01"));
    EXPECT_EQ(Popup()->GetView().reward->GetText(), L"Reward: 50 coins");
    ClickWidget("trophy_get", gcWindow_TrophyGet::kClose);
    Settle();
    EXPECT_FALSE(IsOpen("trophy_get"));
    EXPECT_EQ(commands, (std::vector<std::string>{"level_pause", "level_resume", "level_pause", "level_resume"}));

    // An opening with nothing queued pauses nothing, but still resumes.
    commands.clear();
    windows->Open("trophy_get");
    Settle();
    EXPECT_EQ(PopupName(), screen_support::Text("trophy_joker_01")) << "left as it was";
    ClickWidget("trophy_get", gcWindow_TrophyGet::kClose);
    Settle();
    EXPECT_EQ(commands, (std::vector<std::string>{"level_resume"}));
}

// The popup always shows the open picture, reached or not; "set_trophy"
// shows a trophy by name without pausing; other ids than 2 do nothing.
TEST_F(TrophyScreensTest, PopupPictureIsTheOpenOneAndSetTrophyShowsByName) {
    Start();
    KSM::G_TROPHY* slots = Trophy("trophy_slots");
    // The trophy must be unreached: its album tile would show the closed picture, so a match with
    // the open one proves that the popup does not look at the flag.
    ASSERT_FALSE(slots->IsAchieved());
    Popup()->SetParameter("set_trophy", "trophy_slots");
    // SetParameter fills the popup at once, without an opening or Settle, and no command has been
    // sent.
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(PopupName(), screen_support::Text("trophy_slots"));
    EXPECT_EQ(Popup()->GetView().image->GetFileName(), slots->GetOpenImage().GetFileName());
    ExpectSameTexel(TexelOf(*Popup()->GetView().image->GetAnimation()), TexelOf(slots->GetOpenImage()), "open");

    // First a known parameter with an unknown trophy, then an unknown parameter with a known
    // trophy; each has to leave trophy_slots on show.
    Popup()->SetParameter("set_trophy", "no_such_trophy");
    Popup()->SetParameter("another", "trophy_joker_01");
    EXPECT_EQ(PopupName(), screen_support::Text("trophy_slots")) << "nothing changes";
}

// Each tile shows its trophy's closed picture until the trophy is reached,
// then its open one at the next showing.
TEST_F(TrophyScreensTest, AlbumTilesFollowTheReachedFlags) {
    Start();
    gcWindow_Trophy* album = Album();
    ASSERT_EQ(album->GetPages().GetItems().size(), App()->GetTrophies()->GetTrophies().size())
        << "one tile per trophy";
    // A progress of 5 is enough to reach trophy_joker_01 and leaves trophy_joker_02 unreached, so
    // the loop below meets both kinds of tile. It is set before the opening because a tile takes
    // its picture when the album is shown.
    KSM::KS_TROPHY_VALUE five;
    five.intValue = 5;
    ASSERT_TRUE(App()->GetTrophies()->SetProgress("trophy_joker_01", five));
    windows->Open("trophy");
    Settle();
    int open = 0;
    for (KSM::KCPagesItem* item : album->GetPages().GetItems()) {
        auto* tile = dynamic_cast<gcPagesItem_Trophy*>(item);
        ASSERT_NE(tile, nullptr);
        // The trophy is looked up by the tile's own name, not by position, so this test does not
        // depend on the order of the tiles; the language test checks that.
        const KSM::G_TROPHY* trophy = Trophy(tile->GetTrophyName().c_str());
        ASSERT_NE(trophy, nullptr) << tile->GetTrophyName();
        const KSM::G_ANIMATION& expected = trophy->IsAchieved() ? trophy->GetOpenImage() : trophy->GetClosedImage();
        ExpectSameTexel(TexelOf(*tile->GetView().image->GetAnimation()), TexelOf(expected), tile->GetTrophyName());
        EXPECT_EQ(tile->GetView().name->GetText(), screen_support::Text(trophy->GetName()));
        EXPECT_EQ(tile->GetView().desc->GetText(), screen_support::Text(trophy->GetDesc()));
        if (tile->GetTrophyName() == "trophy_joker_01") {
            EXPECT_TRUE(trophy->IsAchieved());
        }
        if (tile->GetTrophyName() == "trophy_joker_02") {
            EXPECT_FALSE(trophy->IsAchieved());
        }
        open += trophy->IsAchieved() ? 1 : 0;
    }
    // If every trophy were reached, the loop would never have compared a closed picture.
    EXPECT_LT(open, static_cast<int>(album->GetPages().GetItems().size())) << "closed pictures too";
    // The two pictures of a trophy are different cells.
    const KSTexel a = TexelOf(Trophy("trophy_joker_01")->GetOpenImage());
    const KSTexel b = TexelOf(Trophy("trophy_joker_01")->GetClosedImage());
    // If both pictures were the same cell, the comparisons in the loop would pass whichever one a
    // tile showed.
    EXPECT_NE(a.top, b.top);
}

TEST_F(TrophyScreensTest, AlbumArrowsFollowThePageAndCloseBringsTheTitleBack) {
    Start();
    windows->Open("trophy");
    Settle();
    gcWindow_Trophy* album = Album();
    const uint32_t pages = album->GetPages().GetPageCount();
    // The count is unsigned and pages - 2 is used below: with a single page it would wrap round to
    // 4294967295, and the loop would turn no page at all.
    ASSERT_GE(pages, 2u);
    ASSERT_NE(album->GetPageDots(), nullptr);
    EXPECT_EQ(album->GetPageDots()->GetCount(), pages);
    EXPECT_TRUE(Disabled(gcWindow_Trophy::kPrevious)) << "first page";
    EXPECT_FALSE(Disabled(gcWindow_Trophy::kNext));

    // Pages count from 0. With three pages the loop clicks twice, reaching pages 1 and 2, and the
    // next arrow has to be disabled on page 2.
    for (uint32_t page = 1; page < pages; ++page) {
        ClickWidget("trophy", gcWindow_Trophy::kNext);
        Settle();
        EXPECT_EQ(album->GetPages().GetCurrentPage(), page);
        EXPECT_EQ(album->GetPageDots()->GetCurrent(), static_cast<int32_t>(page));
        EXPECT_FALSE(Disabled(gcWindow_Trophy::kPrevious)) << page;
    }
    EXPECT_TRUE(Disabled(gcWindow_Trophy::kNext)) << "last page";
    ClickWidget("trophy", gcWindow_Trophy::kNext);
    Settle();
    EXPECT_EQ(album->GetPages().GetCurrentPage(), pages - 1) << "a disabled arrow turns nothing";

    ClickWidget("trophy", gcWindow_Trophy::kPrevious);
    Settle();
    EXPECT_EQ(album->GetPages().GetCurrentPage(), pages - 2);
    EXPECT_FALSE(Disabled(gcWindow_Trophy::kNext));

    // Start only loads the title and the background and this test opens neither, so the close
    // button alone accounts for both being open afterwards.
    EXPECT_FALSE(IsOpen("title"));
    ClickWidget("trophy", gcWindow_Trophy::kClose);
    Settle();
    EXPECT_FALSE(IsOpen("trophy"));
    EXPECT_TRUE(IsOpen("title"));
    EXPECT_TRUE(IsOpen("window_background"));
}

// The album lists every trophy once, in the trophies file's order, and each
// language names and describes every one of them.
class TrophyLanguageTest : public TrophyScreensTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TrophyLanguageTest, AlbumListsEveryTrophyOnceAndTheLanguageNamesThem) {
    Start(std::string("data/") + GetParam());
    const std::vector<KSM::G_TROPHY*>& trophies = App()->GetTrophies()->GetTrophies();
    const auto& tiles = Album()->GetPages().GetItems();
    // Has to hold before the loop, which uses the tile's index for the trophy list as well.
    ASSERT_EQ(tiles.size(), trophies.size());
    std::set<std::string> listed;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const auto* tile = dynamic_cast<const gcPagesItem_Trophy*>(tiles[i]);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->GetTrophyName(), trophies[i]->GetName());
        // The set refuses a name it already holds and then returns false in second, which marks a
        // trophy listed twice.
        EXPECT_TRUE(listed.insert(tile->GetTrophyName()).second) << tile->GetTrophyName() << " twice";
        // A key without a translation is recognised by its text being the key itself, so a
        // translation spelled exactly like its key would fail too.
        for (const std::string& key : {trophies[i]->GetName(), trophies[i]->GetDesc()})
            EXPECT_NE(screen_support::Text(key), KSM::Utf8ToWide(key)) << key << " untranslated";
        EXPECT_EQ(tile->GetView().reward->GetText().find(L'%'), std::wstring::npos) << "the format is filled";
    }
    EXPECT_NE(screen_support::Text("trophy_reward"), L"trophy_reward");
}

// The folder name is also the suffix of the test's name, where the test framework accepts only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Languages, TrophyLanguageTest, ::testing::Values("en", "ru"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
