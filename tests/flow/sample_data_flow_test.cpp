// The sample data against the running game, driven by what the data holds
// (so that screens and files added later are covered too): every window
// name the game and its screens use is made, every factory row and registry
// entry makes its window, every text key that a window, page, HUD, tutorial,
// trophy or shop file uses is translated in both languages, and a pair and
// the music are heard.
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <pugixml.hpp>

#include "child_run.h"
#include "engine/data/localization.h"
#include "engine/gui/window_manager.h"
#include "engine/sound/sound_bank.h"
#include "flow_checks.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/player.h"
#include "game/play/gameplay.h"
#include "game/screens/window_factory.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
using flow::KCFlowFolders;
using flow::KCGameHarness;

std::string BuildResources() {
    const char* binary = std::getenv("KSM_BINARY_DIR");
    return std::string(binary ? binary : ".") + "/Resources/";
}

// The names by which the game and its screens open, close and queue windows.
const char* const kWindowNames[] = {
    "window_background", "window_black_screen", "title", "title_top", "title_logo", "title_exit",
    "player_list", "player_enter_name", "player_confirm_delete", "options", "help", "credits",
    "mode_select", "mode_select_pack_lock", "packs", "levels", "levels_confirm_from_begin",
    "gameplay_pause", "gameplay_restart_confirm", "gameplay_levels_confirm", "gameplay_menu_confirm",
    "gameplay_finish", "gameplay_score", "shop", "shop_money", "shop_freeze", "offerwall", "trophy",
    "trophy_get", "tutorial_skip", "money_not_enough", "purchase_success", "purchase_fail"};

// The types the engine's registry makes before the game's factory is asked.
const char* const kRegistryTypes[] = {"SG_WINDOW_PACK", "SG_WINDOW_TROPHY", "SG_WINDOW_TROPHY_GET",
                                      "GG_WINDOW_OFFERWALL", "G_WINDOW_CONFIRM"};

class SampleData : public ::testing::Test {
protected:
    void Play() {
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.WaitForLoading());
        ASSERT_TRUE(game.WaitForShown("title"));
    }
    KCGameHarness game;
};

TEST_F(SampleData, EveryWindowNameIsMadeAndOpens) {
    ASSERT_EQ(std::size(kWindowNames), 33u);
    Play();
    KSM::KCWindowManager* windows = game.Windows();
    for (const char* name : kWindowNames) {
        SCOPED_TRACE(name);
        KSM::KCWindow* window = windows->Find(name);
        ASSERT_NE(window, nullptr) << "no window file makes it";
        EXPECT_EQ(window->GetName(), name);
    }
    // Each one comes in and goes again over the title; the level's own
    // windows (pause, finish, score, its questions) only on a level's road.
    for (const char* name : kWindowNames) {
        SCOPED_TRACE(name);
        if (game.IsOpen(name) || std::string(name).rfind("gameplay_", 0) == 0) continue;
        ASSERT_NE(windows->Open(name), nullptr);
        EXPECT_TRUE(game.WaitUntil([&] { return game.IsOpen(name) && !windows->FindOpen(name)->IsInTransition(); }));
        windows->Close(name);
        EXPECT_TRUE(game.WaitForGone(name));
        ASSERT_TRUE(game.IsRunning());
    }
    flow_checks::ExpectSettled(game);
}

TEST_F(SampleData, EveryFactoryRowAndRegistryEntryMakesItsWindow) {
    Play();
    size_t count = 0;
    const KS_GAME_WINDOW_TYPE* types = GetGameWindowTypes(&count);
    ASSERT_EQ(count, 17u);
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(types[i].typeName);
        pugi::xml_document document;
        pugi::xml_node root = document.append_child("window");
        root.append_attribute("_type") = types[i].typeName;
        root.append_attribute("_name") = (std::string("made_") + types[i].typeName).c_str();
        std::unique_ptr<KSM::KCWindow> window(CreateGameWindow(document));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetName(), std::string("made_") + types[i].typeName);
    }
    // The registry's entries that are there (screens still to come add theirs).
    int registered = 0;
    for (const char* type : kRegistryTypes) {
        if (!KSM::KCWindowManager::IsTypeRegistered(type)) continue;
        ++registered;
        std::unique_ptr<KSM::KCWindow> window(KSM::KCWindowManager::CreateByType(type));
        EXPECT_NE(window, nullptr) << type;
    }
    EXPECT_GE(registered, 2) << "the packs and the confirmation at least";
    // Every type a window file of the data names is made by one or the other.
    std::set<std::string> factoryTypes;
    for (size_t i = 0; i < count; ++i) factoryTypes.insert(types[i].typeName);
    for (KSM::KCWindow* window : game.Windows()->GetWindows()) EXPECT_NE(window, nullptr);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(BuildResources() + "data/share")) {
        if (entry.path().extension() != ".xml") continue;
        pugi::xml_document document;
        if (!document.load_file(entry.path().c_str())) continue;
        const pugi::xml_node root = document.document_element();
        if (std::string(root.name()) != "window" || !root.attribute("_name")) continue;
        const std::string type = root.attribute("_type").value();
        if (type.rfind("SG_HUD", 0) == 0 || type.rfind("HUD_", 0) == 0) continue;  // the level's own windows
        EXPECT_TRUE(factoryTypes.count(type) || KSM::KCWindowManager::IsTypeRegistered(type))
            << entry.path().filename() << " names \"" << type << "\"";
    }
}

// --- texts -------------------------------------------------------------------------

// Attribute values that are text keys: label texts, and the names,
// descriptions and annotations of trophies and shop items.
void CollectKeys(const pugi::xml_node& node, const std::string& file, std::map<std::string, std::string>* keys) {
    static const std::regex key("[a-z][a-z0-9_]*");
    const std::string element = node.name();
    auto take = [&](const char* attribute) {
        const std::string value = node.attribute(attribute).value();
        if (std::regex_match(value, key)) keys->emplace(value, file);
    };
    if (element == "WLABEL" || element == "LABEL") take("TEXT");
    // Trophy texts show once the trophy screens are there to show them.
    if (element == "trophy" && KSM::KCWindowManager::IsTypeRegistered("SG_WINDOW_TROPHY")) {
        take("name");
        take("desc");
    }
    if (element == "item") take("annotation");
    for (const pugi::xml_node& child : node.children()) CollectKeys(child, file, keys);
}

TEST(SampleTexts, EveryKeyTheFilesUseIsTranslatedInBothLanguages) {
    std::map<std::string, std::string> keys;  // key -> a file that uses it
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(BuildResources()))
        if (entry.path().extension() == ".xml" && entry.path().filename() != "strings.xml") files.push_back(entry.path());
    for (const fs::path& file : files) {
        pugi::xml_document document;
        if (document.load_file(file.c_str())) CollectKeys(document, file.filename().string(), &keys);
    }
    ASSERT_GT(keys.size(), 50u);
    for (const char* language : {"en", "ru"}) {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_file((BuildResources() + "data/" + language + "/strings.xml").c_str())) << language;
        KSM::KCLocalization strings;
        strings.Load(document);
        for (const auto& [key, file] : keys)
            EXPECT_NE(strings.GetTextW(key), KSM::Utf8ToWide(key)) << language << " lacks \"" << key << "\" (" << file << ")";
    }
}

// --- sound -------------------------------------------------------------------------

// The samples of a 16-bit WAV file, however far it has been written.
std::vector<int16_t> ReadWave(const std::string& path) {
    const std::string bytes = KCFlowFolders::Read(path);
    std::vector<int16_t> samples;
    const size_t data = bytes.find("data");
    if (data == std::string::npos || bytes.size() < data + 8) return samples;
    samples.resize((bytes.size() - data - 8) / 2);
    std::memcpy(samples.data(), bytes.data() + data + 8, samples.size() * 2);
    return samples;
}

double Loudness(const std::vector<int16_t>& samples, size_t from, size_t to) {
    to = std::min(to, samples.size());
    if (from >= to) return 0.0;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

size_t Written(const std::string& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size_t(size);
}

// The child's part: the title with its music for a while, then the music
// off, a level dealt, a pair removed. It reports how far the writer had got
// at each point (the writer plays in real time, so the game waits for it).
TEST(SoundHeard, DISABLED_ChildPlaysMusicThenAPair) {
    if (!flow::IsChildRun()) GTEST_SKIP() << "started by SoundHeard.TheMusicAndAPairReachTheOutput";
    const std::string wave = std::getenv("KSM_FLOW_WAVE");
    KCGameHarness game;
    if (!game.Start() || !game.WaitForLoading() || !game.WaitForShown("title")) _exit(4);
    auto waitReal = [&](int ms) {
        const size_t start = Written(wave);
        // Frames go on while the writer plays out ms of sound (44100 Hz, stereo, 16 bits).
        game.WaitUntil([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return Written(wave) >= start + size_t(ms) * 44100 * 4 / 1000;
        }, 60 * 60 * 10);
    };
    waitReal(200);
    flow::ReportToParent("music " + std::to_string(Written(wave)));
    waitReal(800);
    flow::ReportToParent("quiet " + std::to_string(Written(wave)));
    gcApp::Instance()->GetSoundBank()->setGroupVolume("music", 0.0f);
    gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    player->SetMusicVolume(0.0f);
    player->SetPassedTutorial(true);
    if (!gcApp::Instance()->GetGame()->StartLevel(0, "pack_01")) _exit(5);
    if (!game.WaitUntil([&] { return game.Level() && game.IsTableAtRest(); })) _exit(6);
    waitReal(600);
    flow::ReportToParent("pair " + std::to_string(Written(wave)));
    gcCardsBoard& board = game.Level()->GetBoard();
    std::vector<gcCard*> free;
    for (gcCard* card : board.GetBoardCards())
        if (!card->IsRemoved() && card->GetDesc().over.empty() && card->ShowsFace()) free.push_back(card);
    bool paired = false;
    for (size_t i = 0; i < free.size() && !paired; ++i)
        for (size_t j = i + 1; j < free.size() && !paired; ++j)
            if (board.GetDeck().CanPair(free[i], free[j]))
                paired = game.ClickCard(free[i]) && game.ClickCard(free[j]);
    if (!paired) _exit(7);
    waitReal(600);
    flow::ReportToParent("end " + std::to_string(Written(wave)));
    game.CloseWindow();
    game.WaitForExit();
    _exit(0);
}

TEST(SoundHeard, TheMusicAndAPairReachTheOutput) {
    const std::string root = KCFlowFolders::Root();
    const std::string wave = root + "/heard.wav", config = root + "/alsoft.conf";
    std::ofstream(config) << "[general]\nchannels=stereo\nfrequency=44100\nsample-type=int16\n[wave]\nfile="
                          << wave << "\n";
    flow::KCChildRun child("SoundHeard.DISABLED_ChildPlaysMusicThenAPair",
                           {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", config}, {"KSM_FLOW_WAVE", wave}});
    ASSERT_TRUE(child.Started());
    std::map<std::string, size_t> at;
    for (std::string line; child.ReadLine(&line);) {
        const size_t blank = line.find(' ');
        at[line.substr(0, blank)] = std::stoul(line.substr(blank + 1));
    }
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(at.size(), 4u);
    const std::vector<int16_t> samples = ReadWave(wave);
    ASSERT_GT(samples.size(), at["end"] / 2 / 2);
    // Byte offsets from the start of the file; the header is small beside them.
    auto sample = [&](const char* mark) { return at[mark] / 2; };
    const double music = Loudness(samples, sample("music"), sample("quiet"));
    const double table = Loudness(samples, sample("pair") - 44100, sample("pair"));
    const double pair = Loudness(samples, sample("pair"), sample("end"));
    EXPECT_GT(music, 100.0) << "the music is heard at the title";
    EXPECT_GT(pair, 100.0) << "the pair is heard";
    EXPECT_GT(pair, table * 3.0) << "louder than the table at rest without music (" << table << ")";
}

}  // namespace
