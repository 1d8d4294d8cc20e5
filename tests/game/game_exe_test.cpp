// The real game executable, started headless in a folder of its own with a
// copy of the sample Resources: it reaches the title and shuts down, a close
// during loading ends it at once, the edition's exit files are opened with
// their arguments intact, and broken or missing data ends the start with the
// failure it calls for instead of blocking the run; and a game whose X
// server goes away ends with a status, its profiles intact.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/core/player.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kNormalExit = 100500 & 0xff;  // 148
constexpr int kFailedStart = -112 & 0xff;   // 144
constexpr int kFatalXml = -1 & 0xff;        // 255
// The waits below end when what they wait for has happened (or the game has
// died); this only stops a game that hangs, well inside CTest's own limit, so
// that a loaded machine's slowness never fails a test.
constexpr double kHangSeconds = 240.0;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// One start of the executable in its own folder: Resources, a home and a
// folder of stand-in programs on the PATH.
class GameProcess {
public:
    GameProcess() {
        std::string pattern = (fs::temp_directory_path() / "ksm_game_exe_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        root = fs::canonical(pattern);
        fs::copy(fs::path(std::getenv("KSM_SOURCE_DIR")) / "resources" / "Resources", root / "Resources",
                 fs::copy_options::recursive);
        fs::create_directories(root / "home" / ".local" / "share");
        fs::create_directories(root / "bin");
        // The desktop's opener: records its process id, its argument count
        // and its first argument, one line per start.
        WriteFile(root / "bin" / "xdg-open", "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$$\" \"$#\" \"$1\" >> \"$KSM_OPEN_LOG\"\n");
        fs::permissions(root / "bin" / "xdg-open", fs::perms::owner_all);
    }
    ~GameProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        std::error_code error;
        fs::remove_all(root, error);
    }

    fs::path Resources() const { return root / "Resources"; }
    fs::path UserFolder() const { return root / "home" / ".local" / "share" / "Kestrel Cards" / "Pair Patience"; }
    fs::path OpenLog() const { return root / "open.log"; }
    std::string Errors() const { return ReadFile(root / "stderr.txt"); }

    void Start(const std::vector<std::string>& arguments = {}) {
        const std::string program = std::string(std::getenv("KSM_BINARY_DIR")) + "/game";
        std::vector<std::string> args{program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<std::string> env;
        auto replaced = [](const std::string& entry) {
            for (const char* key : {"HOME=", "XDG_DATA_HOME=", "PATH=", "ALSOFT_DRIVERS=", "SDL_VIDEODRIVER=",
                                    "ASAN_OPTIONS=", "DISPLAY="})
                if (entry.rfind(key, 0) == 0)
                    return true;
            return false;
        };
        for (char** e = environ; *e; ++e)
            if (!replaced(*e))
                env.push_back(*e);
        const char* path = std::getenv("PATH");
        env.push_back("PATH=" + (root / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"));
        env.push_back("HOME=" + (root / "home").string());
        env.push_back("XDG_DATA_HOME=" + (root / "home" / ".local" / "share").string());
        if (display.empty())
            env.push_back("SDL_VIDEODRIVER=offscreen");
        else
            env.push_back("DISPLAY=" + display);
        // A real, silent sound device: no warning on stderr.
        env.push_back("ALSOFT_DRIVERS=null");
        env.push_back("KSM_OPEN_LOG=" + OpenLog().string());
        // Under AddressSanitizer: the GL driver, unloaded at the end, leaves
        // allocations no stack can name. The game's own leaks are checked in
        // process, where the driver stays loaded (game_run_test).
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string folder = root.string();
        const std::string errors = (root / "stderr.txt").string();
        m_pid = fork();
        if (m_pid == 0) {
            const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
                dup2(fd, 2);
            if (chdir(folder.c_str()) != 0)
                _exit(127);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        ASSERT_GT(m_pid, 0);
    }

    // Watches the profiles file while waiting: every save replaces it, so
    // each save shows as a new file.
    void Watch() {
        struct stat info {};
        if (stat((UserFolder() / "players.save").c_str(), &info) == 0)
            m_saves.insert(SaveStamp(info));
    }
    size_t Saves() const { return m_saves.size(); }
    // The profiles file as it stands now (inode and change time): a rename of
    // a new save over it changes the stamp even when the inode is reused.
    std::pair<ino_t, long long> CurrentSave() const {
        struct stat info {};
        if (stat((UserFolder() / "players.save").c_str(), &info) != 0)
            return {0, 0};
        return SaveStamp(info);
    }
    static std::pair<ino_t, long long> SaveStamp(const struct stat& info) {
        return {info.st_ino, static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec};
    }

    // Waits, watching, until the profiles file has been written `saves`
    // times; false when the game ended first (or hangs).
    bool WaitForSaves(size_t saves, double seconds = kHangSeconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            Watch();
            if (Saves() >= saves)
                return true;
            if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
                m_pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    void Close() { kill(m_pid, SIGTERM); }

    // The exit status, or -1 when the program was killed by a signal or
    // hangs.
    int WaitForExit(double seconds = kHangSeconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (m_pid > 0 && Clock::now() < end) {
            Watch();
            if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Watch();
        if (m_pid > 0) {
            ADD_FAILURE() << "the game did not end; stderr:\n" << Errors();
            return -1;
        }
        return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
    }
    // Once WaitForExit has seen the end: the signal that ended the game, 0
    // when it exited.
    int Signal() const { return WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0; }

    fs::path root;
    // The X display to start on; empty: headless (the offscreen driver).
    std::string display;

private:
    pid_t m_pid = -1;
    int m_status = 0;
    std::set<std::pair<ino_t, long long>> m_saves;
};

// An X server of the test's own. Xvfb picks a free display number itself and
// writes it to -displayfd once it takes connections, so tests in parallel
// never meet on one display and nothing waits on a guess.
class XServer {
public:
    static bool Installed() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

    ~XServer() { Kill(); }

    // False when the server did not come up.
    bool Start(const fs::path& log) {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        const std::string fd = std::to_string(fds[1]);
        const std::string errors = log.string();
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const int out = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        const auto end = Clock::now() + std::chrono::duration<double>(kHangSeconds);
        while (m_pid > 0 && Clock::now() < end && number.find('\n') == std::string::npos) {
            pollfd ready{fds[0], POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char c = 0;
            if (read(fds[0], &c, 1) != 1)
                break;  // the server ended without telling
            number += c;
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos)
            return false;
        m_number = std::stoi(number);
        return true;
    }

    std::string Display() const { return ":" + std::to_string(m_number); }

    // Ends the server (SIGTERM: it drops every client and removes its lock
    // and socket, so nothing is left for the next server to trip over).
    void Kill() {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_number = -1;
};

// The sample edition's texts in "editions.plist" ("pair" comes first).
void SetEditionText(const GameProcess& game, const std::string& key, const std::string& value) {
    const fs::path path = game.Resources() / "data" / "share" / "main" / "other" / "editions.plist";
    std::string text = ReadFile(path);
    const std::string from = "<key>" + key + "</key>\n\t\t<string></string>";
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << key;
    text.replace(at, from.size(), "<key>" + key + "</key>\n\t\t<string>" + value + "</string>");
    WriteFile(path, text);
}

TEST(GameExeTest, StartsReachesTheTitleAndShutsDownSaving) {
    GameProcess game;
    game.Start();
    // The first save is the worker's new player, the second the end of the
    // loading, which selects the player again on the main thread.
    ASSERT_TRUE(game.WaitForSaves(2)) << game.Errors();
    const auto beforeClose = game.CurrentSave();
    game.Close();
    EXPECT_EQ(game.WaitForExit(), kNormalExit);
    EXPECT_NE(game.CurrentSave(), beforeClose) << "the shutdown saves";
    EXPECT_TRUE(fs::exists(game.UserFolder() / "game.plist"));
    EXPECT_EQ(game.Errors(), "");
    // No exit file is set in the sample: nothing was opened.
    EXPECT_FALSE(fs::exists(game.OpenLog()));
}

TEST(GameExeTest, ACloseDuringLoadingEndsTheGameWithoutItsShutdownSave) {
    GameProcess game;
    // A splash that lasts far longer than any wait of the test: the loading
    // cannot end, and a game that waited for it would not end either.
    const fs::path screen = game.Resources() / "data" / "share" / "main" / "other" / "screen_loading.xml";
    std::string text = ReadFile(screen);
    const size_t at = text.find("time_per_splash=\"");
    ASSERT_NE(at, std::string::npos);
    text.insert(at + 17, "6000");
    WriteFile(screen, text);
    game.Start();
    // The worker's save of the new player: the game is up and loading.
    ASSERT_TRUE(game.WaitForSaves(1)) << game.Errors();
    game.Close();
    EXPECT_EQ(game.WaitForExit(), kNormalExit);
    // Only the worker's own save.
    EXPECT_EQ(game.Saves(), 1u);
    EXPECT_EQ(game.Errors(), "");
}

TEST(GameExeTest, TheExitFilesOpenInTheirOrderWithTheirArgumentsIntact) {
    GameProcess game;
    SetEditionText(game, "url_file", "docs/read me.html");
    SetEditionText(game, "exe_file", "bin/run it; now.sh");
    game.Start();
    ASSERT_TRUE(game.WaitForSaves(2)) << game.Errors();
    game.Close();
    EXPECT_EQ(game.WaitForExit(), kNormalExit);
    // The openers run on after the game has ended.
    std::vector<std::string> lines;
    const auto end = Clock::now() + std::chrono::duration<double>(kHangSeconds);
    while (Clock::now() < end && lines.size() < 2) {
        lines = Lines(ReadFile(game.OpenLog()));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(lines.size(), 2u);
    // Started one after the other: the earlier process id is the first.
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return std::stol(a.substr(0, a.find('|'))) < std::stol(b.substr(0, b.find('|')));
    });
    const std::string folder = game.root.string() + "/";
    EXPECT_EQ(lines[0].substr(lines[0].find('|')), "|1|" + folder + "docs/read me.html");
    EXPECT_EQ(lines[1].substr(lines[1].find('|')), "|1|" + folder + "bin/run it; now.sh");
}

// The X server goes away under a level (a user logging out, a server that
// crashes): the game ends with a status, not a signal, and what it saved
// still loads.
TEST(GameExeTest, AnXServerThatGoesAwayDuringALevelEndsTheGameWithAStatus) {
    if (!XServer::Installed())
        GTEST_SKIP() << "Xvfb is not installed (tools/setup.sh installs it)";
    GameProcess game;
    XServer server;
    ASSERT_TRUE(server.Start(game.root / "xvfb.txt")) << ReadFile(game.root / "xvfb.txt");
    game.display = server.Display();
    game.Start({"-level", "Pack01/level_01.xml"});
    // The worker's new player, then the end of the loading: the level, which
    // the worker opened, is in play from then on.
    ASSERT_TRUE(game.WaitForSaves(2)) << game.Errors();
    server.Kill();
    const int status = game.WaitForExit();
    EXPECT_EQ(game.Signal(), 0) << "the game died of a signal; stderr:\n" << game.Errors();
    EXPECT_NE(status, -1);
    EXPECT_EQ(game.Errors().find("Sanitizer"), std::string::npos) << game.Errors();
    KCPlayerList players;
    ASSERT_TRUE(players.Load(game.UserFolder().string() + "/"));
    EXPECT_NE(players.GetCurrent(), nullptr);
    EXPECT_FALSE(fs::exists(game.UserFolder() / "players.save.damaged"));
}

TEST(GameExeTest, WithoutParticleEffectsTheGameStillStarts) {
    GameProcess game;
    fs::remove(game.Resources() / "data" / "share" / "fx" / "fx.xml");
    game.Start();
    ASSERT_TRUE(game.WaitForSaves(2)) << game.Errors();
    game.Close();
    EXPECT_EQ(game.WaitForExit(), kNormalExit);
}

// Starts that fail: -112 and one line of their own on stderr.
struct FailedCase {
    const char* name;
    const char* remove;      // a path under Resources, or null
    const char* edition;     // an edition for "game.plist" to name, or null
    const char* otherError;  // a further message the failure shows, or null
};
void PrintTo(const FailedCase& c, std::ostream* os) { *os << c.name; }

class GameExeFailedStart : public ::testing::TestWithParam<FailedCase> {};

TEST_P(GameExeFailedStart, EndsWithTheFailureAndOneLine) {
    const FailedCase& c = GetParam();
    GameProcess game;
    if (c.remove)
        fs::remove_all(game.Resources() / c.remove);
    if (c.edition) {
        const fs::path path = game.Resources() / "game.plist";
        std::string text = ReadFile(path);
        const size_t at = text.find("<string>pair</string>");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 21, std::string("<string>") + c.edition + "</string>");
        WriteFile(path, text);
    }
    game.Start();
    EXPECT_EQ(game.WaitForExit(), kFailedStart);
    const std::string errors = game.Errors();
    std::vector<std::string> lines = Lines(errors);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("could not start"), std::string::npos) << errors;
    if (c.otherError)
        EXPECT_NE(errors.find(c.otherError), std::string::npos) << errors;
    else
        EXPECT_EQ(lines.size(), 1u) << errors;
    // The failed start saved nothing at its end: at most the worker's save.
    EXPECT_LE(game.Saves(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GameExeFailedStart,
    ::testing::Values(FailedCase{"NoSettingsFile", "game.plist", nullptr, nullptr},
                      FailedCase{"AnEditionNotInTheList", nullptr, "nosuch", "EDITION with name \"nosuch\" not found"},
                      FailedCase{"NoLanguageFolder", "data/en", nullptr, nullptr},
                      FailedCase{"NoLanguageList", "data/share/main/other/resource_list.xml", nullptr, nullptr},
                      FailedCase{"NoCursorDescription", "data/share/main/other/gCursor.xml", nullptr, nullptr}),
    [](const ::testing::TestParamInfo<FailedCase>& info) { return std::string(info.param.name); });

// A required file missing or broken: the fatal load message on stderr and
// the exit code -1, from whichever thread loads it.
struct RequiredCase {
    const char* name;
    const char* file;      // under Resources
    const char* resource;  // the name in the message
    bool broken;           // present but not XML, instead of missing
};
void PrintTo(const RequiredCase& c, std::ostream* os) { *os << c.name; }

class GameExeRequiredFile : public ::testing::TestWithParam<RequiredCase> {};

TEST_P(GameExeRequiredFile, EndsTheProgramWithTheLoadMessage) {
    const RequiredCase& c = GetParam();
    GameProcess game;
    if (c.broken)
        WriteFile(game.Resources() / c.file, "<unclosed>");
    else
        fs::remove(game.Resources() / c.file);
    game.Start();
    EXPECT_EQ(game.WaitForExit(), kFatalXml);
    const std::string errors = game.Errors();
    EXPECT_NE(errors.find(std::string("Ошибка загрузки \"") + c.resource + "\""), std::string::npos) << errors;
    EXPECT_NE(errors.find("Файл не найден или ошибка синтаксиса"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Table, GameExeRequiredFile,
    ::testing::Values(
        RequiredCase{"LetterboxArt", "data/share/main/other/ears.xml", "data/share/main/other ears.xml", false},
        RequiredCase{"CardFaces", "data/share/main/other/cards_faces.xml", "data/share/main/other cards_faces.xml",
                     false},
        RequiredCase{"LoadingScreen", "data/share/main/other/screen_loading.xml",
                     "data/share/main/other screen_loading.xml", false},
        RequiredCase{"FontList", "data/share/font/fonts.xml", "data/share/font fonts.xml", false},
        RequiredCase{"AFont", "data/share/font/font_med.xml", "data/share/font font_med.xml", false},
        RequiredCase{"Texts", "data/en/strings.xml", "strings.xml", false},
        RequiredCase{"SoundGroups", "data/share/main/other/sound.xml", "data/share/main/other sound.xml", false},
        RequiredCase{"BrokenEffects", "data/share/fx/fx.xml", "data/share/fx fx.xml", true},
        RequiredCase{"ShopItems", "data/share/main/other/shop_items.xml", "data/share/main/other shop_items.xml",
                     false},
        RequiredCase{"PackDescription", "Pack02/Description.xml", "Pack02 Description.xml", false},
        RequiredCase{"ALevelOfAPack", "Pack01/level_04.xml", "Pack01 level_04.xml", false},
        RequiredCase{"Trophies", "data/share/main/other/trophies.xml", "data/share/main/other trophies.xml", false},
        RequiredCase{"PlayerTemplate", "data/share/main/other/player.xml", "data/share/main/other player.xml", true},
        RequiredCase{"Tutorial", "data/share/main/other/tutorial.xml", "data/share/main/other tutorial.xml", false},
        RequiredCase{"ScenesList", "data/share/main/other/scenes.xml", "data/share/main/other scenes.xml", false},
        RequiredCase{"AWindowOfTheScenes", "data/share/main/other/window_title.xml",
                     "data/share/main/other window_title.xml", true}),
    [](const ::testing::TestParamInfo<RequiredCase>& info) { return std::string(info.param.name); });

}  // namespace
