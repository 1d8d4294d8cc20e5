#pragma once
// The application object: creates and frees the engine's singletons and runs
// the main loop (an update step and a render step per pass, each held to its
// rate cap), with the sound thread beside it.

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/app/core/callback.h"
#include "engine/app/core/thread.h"
#include "engine/platform/frame_timer.h"

namespace KSM {

// The start-up description, the first part of the application.
struct KS_APP_DESC {
    bool fullscreen = false;
    // In fullscreen: keep the display's resolution and show the design-size
    // picture scaled and centred with bars.
    bool letterbox = false;
    // Set by run; the loop ends when anyone clears it.
    bool running = false;
    std::string title = "KestRUM Game";
    std::string name = "KestRUM";
    int32_t screenWidth = 0;  // the display's size, copied from the window
    int32_t screenHeight = 0;
    int32_t width = 1024;  // window and back-buffer size
    int32_t height = 768;
    int32_t framesPerSecond = 0;   // render steps counted in the last second
    int32_t renderRate = 60;       // cap on render steps per second; 0 = none
    int32_t updatesPerSecond = 0;  // update steps counted in the last second
    int32_t updateRate = 0;        // cap on update steps per second; 0 = none
};

// What the main loop and the sound thread ask of the engine objects. The
// default one talks to the published input state, window, renderer, frame
// timer and sound device; tests put a stand-in here to drive the loop without
// a window or a GPU.
class KIAppDriver {
public:
    virtual ~KIAppDriver() = default;
    // The input state and the renderer exist.
    virtual bool CanRun() = 0;
    // 1 when a frame has begun; -1 device lost or refused, -110 device reset,
    // 0 the scene could not begin: all three skip the frame.
    virtual int32_t BeginFrame() = 0;
    // Ends the frame and presents it (waiting for the vertical blank).
    virtual void EndFrame() = 0;
    // Ticks the global frame timer, which writes gFrameTime.
    virtual void TickFrameTimer() = 0;
    // Ages the key states.
    virtual void AgeKeys() = 0;
    // Pumps the window messages, which invoke the input, close and activation
    // callbacks.
    virtual void PumpMessages() = 0;
    // Window mode, then renderer mode.
    virtual void SetVideoMode(int32_t width, int32_t height, bool fullscreen, bool letterbox) = 0;
    // One round of the sound thread: refill the streaming sounds.
    virtual void UpdateSound() = 0;
};

class KCApplication : public KS_APP_DESC {
public:
    // The one application, made on the first call and destroyed at exit.
    static KCApplication* instance();

    // From a static initialiser of the game, before main: OnEntry becomes
    // the entry function (no name, user value 0) and OnClose the default
    // close callback exitOnClose. The two texts are accepted for the game's
    // call and not used.
    static void registerEntry(KCCallbackFunc entry, const char* title = nullptr,
                              const char* name = nullptr);

    // Creates input state, window, renderer (with its mode), global frame
    // timer, sound device and repository, then returns OnInit's result.
    int32_t init(const std::string& title);
    // Runs the main loop until the running flag clears, then invokes
    // OnShutdown. Does nothing without the input state and the renderer.
    // Until it returns, an exit() ends the process at once with its status
    // (exit_guard.h).
    void run();
    // Stops and joins the sound thread, waits for every other engine thread
    // (a loader still at work) to end, frees the engine objects; returns 1.
    int32_t shutdown();
    // Nothing when all four equal the current values; otherwise stores them
    // and hands them to the window's and then the renderer's mode change.
    void setVideoMode(int32_t width, int32_t height, bool fullscreen, bool letterbox);
    // One pass of an outside-driven loop: -109 when not running; otherwise an
    // update step, then -109 when the running flag cleared meanwhile, else a
    // render step and 1.
    int32_t frame();
    // Gives back a texture, an XML document or raw data by its handle; other
    // kinds and unknown handles are ignored. Returns 0.
    int32_t releaseResourceByHandle(uintptr_t handle);

    // The default close callback: ends the process with -100500.
    static int32_t exitOnClose(uintptr_t argument);

    // The loop's steps, one each per pass.
    void updateStep();
    void renderStep();

    // Replaces the driver of the loop (null restores the default one). The
    // caller keeps ownership.
    void setDriver(KIAppDriver* driver);
    KIAppDriver* driver() const { return m_driver.load(); }

    bool isSoundThreadRunning() const { return m_soundThread != nullptr; }

    // Tests make their own application objects; the game uses instance().
    KCApplication();
    ~KCApplication();
    KCApplication(const KCApplication&) = delete;
    KCApplication& operator=(const KCApplication&) = delete;

private:
    static int32_t SoundLoop(void* application);
    static int32_t ReleaseResourceCallback(uintptr_t handle);
    static int32_t ExternalFrameCallback(uintptr_t argument);

    float m_renderAccumulator = 0.0f;
    float m_updateAccumulator = 0.0f;
    KCFrameTimer m_timer;  // the loop's own clock; writes no global
    int32_t m_renderCount = 0;
    int32_t m_updateCount = 0;
    KCThread* m_soundThread = nullptr;

    // Ticks of the global frame timer since the last OnRender and their frame
    // time, which that callback gets as gFrameTime.
    int32_t m_pendingTicks = 0;
    float m_pendingFrameTime = 0.0f;

    std::atomic<KIAppDriver*> m_driver;  // also read by the sound thread
};

// The published application (set by instance()).
extern KCApplication* gApplication;

}  // namespace KSM
