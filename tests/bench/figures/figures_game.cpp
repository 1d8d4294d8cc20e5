// The game as the figures measure it: its own libraries and entry, driven by
// a bench-side loop driver that only watches (nothing a player sees).
//
//   figures_game start          the real clock: main to the loading screen's
//                               first present, the loader's own time to its
//                               progress of 100, main to the title open and
//                               accepting a press (splashes skipped by key
//                               presses), the title's show; then it closes.
//   figures_game tour <edition> the flow harness: the tour of every screen
//                               with a level played (game_tour.h), then the
//                               peak resident size and the texture bytes
//                               alive at the peak.
//
// Each writes "key value" lines to the file after "--report".
#include <SDL.h>
#include <SDL_opengl.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "engine/app/application.h"
#include "engine/app/command_line.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "engine/render/render.h"
#include "figures.h"
#include "game/core/app.h"
#include "game/core/loading_screen.h"
#include "game/core/startup.h"
#include "game_tour.h"
#include "gui/sdl_events.h"

namespace {

using figures::NowMs;

// --- start: the real clock ---------------------------------------------------------

// Watches the loop of a normal start. Frames hold the lock from their begin
// to their present, so that the loader's watcher never reads a loading screen
// that the frame deletes.
class KCStartProbe final : public KCDriverRelay {
public:
    explicit KCStartProbe(KSM::KIAppDriver* inner) : KCDriverRelay(inner) {}

    double firstPresent = 0, titleOpen = 0, titleReady = 0, loaderStart = 0, loaderDone = 0;
    int frames = 0;

    int32_t BeginFrame() override {
        const int32_t result = m_inner->BeginFrame();
        if (result == 1) m_frameLock.lock();
        return result;
    }
    void EndFrame() override {
        m_inner->EndFrame();
        m_frameLock.unlock();
        ++frames;
        if (firstPresent == 0) {
            glFinish();
            firstPresent = NowMs();
        }
        Look();
    }

    // The loader's start (its first progress) and its progress of 100, read
    // every 0.1 ms between frames.
    void WatchLoader() {
        while (!m_stop.load()) {
            {
                std::lock_guard<std::mutex> lock(m_frameLock);
                gcLoadingScreen* screen = GameGetLoadingScreen();
                const int32_t progress = screen ? screen->GetProgress() : (GameGetPhase() == 1 ? 100 : 0);
                const double now = NowMs();
                if (progress > 0 && loaderStart == 0) loaderStart = now;
                if (progress >= 100) {
                    loaderDone = now;
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    void Stop() { m_stop = true; }

private:
    // After each present, on the main thread.
    void Look() {
        if (m_quitSent) return;
        const double now = NowMs();
        gcLoadingScreen* screen = GameGetLoadingScreen();
        if (GameGetPhase() == 0 && screen && !screen->AllSplashesStarted()) {
            // A key skips the splash in front, as a player's would; one at a time.
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP) == 0) {
                SDL_Event down = sdl_events::Key(true, SDLK_SPACE, SDL_SCANCODE_SPACE);
                SDL_Event up = sdl_events::Key(false, SDLK_SPACE, SDL_SCANCODE_SPACE);
                SDL_PushEvent(&down);
                SDL_PushEvent(&up);
            }
            return;  // the windows run once every splash has started
        }
        KSM::KCWindowManager* windows = gcApp::Instance()->GetWindows();
        KSM::KCWindow* title = windows ? windows->FindOpen("title") : nullptr;
        if (!title) return;
        if (titleOpen == 0) titleOpen = now;
        const KSM::KS_VECTOR3 at = title->GetTransform()->position, rest = title->GetRest().position;
        const bool atRest = std::fabs(at.x - rest.x) < 0.5f && std::fabs(at.y - rest.y) < 0.5f;
        // Presses reach the title once loading is over and its show is done.
        if (GameGetPhase() == 1 && title->IsOpen() && !title->IsInTransition() && atRest) {
            titleReady = now;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            m_quitSent = true;
        }
    }

    std::mutex m_frameLock;
    std::atomic<bool> m_stop{false};
    bool m_quitSent = false;
};

int Start(figures::KCChildReport& report, double mainStart) {
    KSM::KCApplication* app = KSM::KCApplication::instance();
    KCStartProbe probe(app->driver());
    app->setDriver(&probe);
    std::thread watcher(&KCStartProbe::WatchLoader, &probe);
    const char* argv[] = {"game"};
    const int result = KSM::RunMain(1, argv);
    probe.Stop();
    watcher.join();
    app->setDriver(nullptr);
    report.Set("result", result);
    report.Set("frames", probe.frames);
    report.Set("main_to_first_present_ms", probe.firstPresent - mainStart);
    if (report.Launched() > 0) report.Set("launch_to_first_present_ms", probe.firstPresent - report.Launched());
    report.Set("loader_ms", probe.loaderDone - probe.loaderStart);
    report.Set("main_to_loader_start_ms", probe.loaderStart - mainStart);
    report.Set("main_to_title_ready_ms", probe.titleReady - mainStart);
    report.Set("title_show_ms", probe.titleReady - probe.titleOpen);
    report.Set("max_rss_kb", double(figures::PeakRssKb()));
    return result == kGameExitCode && probe.titleReady > 0 ? 0 : 1;
}

// --- tour: the harness ----------------------------------------------------------------

// The resident size now, in kilobytes.
long RssKb() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int Tour(figures::KCChildReport& report, const std::string& edition) {
    flow::KCGameHarness game;
    figures::ChooseEdition(edition);
    KSM::KCApplication* app = KSM::KCApplication::instance();
    figures::KCFrameHook hook(app->driver());
    long peakRss = 0;
    double bytesAtPeak = 0, peakBytes = 0;
    bool trophyPopup = false;  // a trophy reached on the way shows its popup
    hook.afterPresent = [&] {
        // A display's vertical blank holds each present until the frame has
        // been shown; the driven frames have none, and the software
        // rasteriser would queue them without end.
        glFinish();
        if (!KSM::gRender) return;
        const long rss = RssKb();
        const double bytes = double(KSM::gRender->GetTextureBytes());
        if (rss > peakRss) {
            peakRss = rss;
            bytesAtPeak = bytes;
        }
        peakBytes = std::max(peakBytes, bytes);
        if (KSM::KCWindowManager* windows = gcApp::Instance()->GetWindows())
            trophyPopup = trophyPopup || windows->FindOpen("trophy_get");
    };
    app->setDriver(&hook);
    std::string failed;
    const bool done = figures::Tour(game, 200, &failed);
    if (!done) std::fprintf(stderr, "the tour stopped at: %s\n", failed.c_str());
    report.Set("tour_done", done ? 1 : 0);
    report.Set("frames", game.GetFrame());
    report.Set("max_rss_kb", double(figures::PeakRssKb()));
    report.Set("sampled_peak_rss_kb", double(peakRss));
    report.Set("texture_bytes_at_peak", bytesAtPeak);
    report.Set("texture_bytes_max", peakBytes);
    report.Set("trophy_popup", trophyPopup ? 1 : 0);
    app->setDriver(nullptr);
    return done ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const double mainStart = NowMs();
    figures::KCChildReport report(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    int status = 2;
    if (mode == "start") status = Start(report, mainStart);
    else if (mode == "tour" && argc > 2) status = Tour(report, argv[2]);
    else std::fprintf(stderr, "usage: figures_game start | tour <edition>\n");
    report.Write();
    return status;
}
