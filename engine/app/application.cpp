#include "application.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/app/core/clock.h"
#include "engine/app/core/exit_guard.h"
#include "engine/app/core/globals.h"
#include "engine/app/core/status.h"
#include "engine/base/fatal_exit.h"
#include "engine/base/property_map.h"
#include "engine/files/resource_repository.h"
#include "engine/platform/input.h"
#include "engine/platform/message_box.h"
#include "engine/platform/platform_window.h"
#include "engine/render/render.h"
#include "engine/sound/sound_device.h"

namespace KSM {

KCApplication* gApplication = nullptr;

namespace {

const char* const kNoSoundText = "No sound device has been detected. The game will continue without audio.";
const uint32_t kSoundRoundMs = 10;

// The loop's road to the engine objects that the application made.
class KCEngineDriver final : public KIAppDriver {
public:
    bool CanRun() override { return gInput != nullptr && gRender != nullptr; }

    int32_t BeginFrame() override { return gRender ? gRender->BeginFrame() : KS_FAILURE; }

    void EndFrame() override {
        if (gRender) gRender->EndFrame();
    }

    void TickFrameTimer() override {
        if (gFrameTimer) gFrameTimer->Tick();
    }

    void AgeKeys() override {
        if (gInput) gInput->Update();
    }

    void PumpMessages() override { KCInput::PumpMessages(gInput, gPlatformWindow); }

    void SetVideoMode(int32_t width, int32_t height, bool fullscreen, bool letterbox) override {
        if (gPlatformWindow) gPlatformWindow->SetMode(width, height, fullscreen, letterbox);
        if (gRender) gRender->SetMode(width, height, fullscreen, letterbox);
    }

    void UpdateSound() override {
        if (gSoundDevice) gSoundDevice->Update();
    }
};

KCEngineDriver& EngineDriver() {
    static KCEngineDriver driver;
    return driver;
}

template <typename T>
void DeleteAndClear(T*& pointer) {
    delete pointer;
    pointer = nullptr;
}

}  // namespace

KCApplication::KCApplication() : m_driver(&EngineDriver()) {}

KCApplication::~KCApplication() {
    // The sound thread reads this object; it must be gone before it is.
    if (m_soundThread) {
        m_soundThread->Terminate();
        m_soundThread = nullptr;
    }
    if (gApplication == this) gApplication = nullptr;
}

KCApplication* KCApplication::instance() {
    static KCApplication application;
    gApplication = &application;
    return &application;
}

void KCApplication::registerEntry(KCCallbackFunc entry, const char* /*title*/, const char* /*name*/) {
    delete OnEntry;
    OnEntry = KCCallback::Create(entry);
    delete OnClose;
    OnClose = KCCallback::Create(&KCApplication::exitOnClose);
}

int32_t KCApplication::exitOnClose(uintptr_t /*argument*/) {
    std::exit(KS_EXIT_CLOSED);
}

void KCApplication::setDriver(KIAppDriver* driver) { m_driver = driver ? driver : &EngineDriver(); }

int32_t KCApplication::init(const std::string& titleText) {
    title = titleText;

    // ---- input state (engine/platform) ----
    if (!gInput) new KCInput;  // publishes itself in gInput

    // ---- platform window (engine/platform) ----
    if (!gPlatformWindow) {
        gPlatformWindow = new KCPlatformWindow;
        gPlatformWindow->SetSize(width, height);
        gPlatformWindow->Create(title);
    }
    const KS_POINT screen = gPlatformWindow->GetScreenSize();
    screenWidth = screen.x;
    screenHeight = screen.y;

    // ---- renderer and its mode (engine/render) ----
    if (!gRender) {
        gRender = new KCRender;
        gRender->Init(gPlatformWindow->GetSDLWindow());
        gRender->SetMode(width, height, fullscreen, letterbox);
    }

    // ---- global frame timer (engine/platform), writing gFrameTime ----
    if (!gFrameTimer) gFrameTimer = new KCFrameTimer(&gFrameTime);

    // ---- sound device (engine/sound); the game goes on silent without one ----
    if (!gSoundDevice) {
        gSoundDevice = new KCSoundDevice;
        if (gSoundDevice->Open() != KS_SUCCESS) gPlatformWindow->MessageBox("Warning", kNoSoundText);
    }

    // ---- resource repository (engine/files) ----
    if (!gResourceRepository) gResourceRepository = new KCResourceRepository;

    if (!OnReleaseResource) OnReleaseResource = KCCallback::Create(&KCApplication::ReleaseResourceCallback);
    if (!OnExternalFrame) OnExternalFrame = KCCallback::Create(&KCApplication::ExternalFrameCallback);

    return KCCallback::Invoke(OnInit, 0);
}

void KCApplication::run() {
    if (!m_driver.load()->CanRun()) return;
    // From here until the shutdown callback has joined the threads, an
    // exit() ends the process at once (exit_guard.h).
    KCExitGuard exitGuard;
    if (!m_soundThread) m_soundThread = KCThread::Create(&KCApplication::SoundLoop, this);
    running = true;
    KCCallback::Invoke(OnRunStarted, 0);
    // A fatal error on the loader thread is shown and ends the process from
    // here, between two passes, while nothing is half drawn.
    KCFatalServer fatalServer;
    // The application drives its own loop on this platform.
    for (;;) {
        ServeFatalExit();
        if (!running) break;
        updateStep();
        if (!running) break;
        renderStep();
    }
    KCCallback::Invoke(OnShutdown, 0);
}

void KCApplication::updateStep() {
    KIAppDriver* driver = m_driver.load();
    m_updateAccumulator += m_timer.Tick();
    if (updateRate != 0) {
        const float rate = static_cast<float>(updateRate);
        const float next = static_cast<float>(m_updateCount + 1);
        if (next * (1.0f / rate) > m_updateAccumulator) {
            const float waitMs = (next / rate - m_updateAccumulator) * 1000.0f;
            SleepMs(waitMs > 0.0f ? static_cast<uint32_t>(waitMs) : 0u);
            return;
        }
    }
    ++m_updateCount;
    if (m_updateAccumulator >= 1.0f) {
        // The fraction above one second is dropped.
        updatesPerSecond = m_updateCount;
        m_updateAccumulator = 0.0f;
        m_updateCount = 0;
    }
    driver->TickFrameTimer();
    // The render step meets this one in whole ticks, never in float sums: a
    // slot compared against two differently rounded accumulators drops ticks.
    ++m_pendingTicks;
    m_pendingFrameTime += gFrameTime;
    m_renderAccumulator += gFrameTime;
    KCCallback::Invoke(OnUpdate, 0);
    driver->AgeKeys();
    driver->PumpMessages();
}

void KCApplication::renderStep() {
    KIAppDriver* driver = m_driver.load();
    // The game advances by gFrameTime in OnRender: a tick is rendered once,
    // and frame time that no frame showed (capped or minimised) is handed to
    // the next OnRender rather than lost.
    if (m_pendingTicks == 0) return;
    // An update cap at or below the render cap already paces the frames:
    // every tick is rendered.
    const bool ticksPaceFrames = updateRate != 0 && updateRate <= renderRate;
    if (renderRate != 0 && !ticksPaceFrames &&
        static_cast<float>(m_renderCount + 1) * (1.0f / static_cast<float>(renderRate)) > m_renderAccumulator)
        return;
    if (driver->BeginFrame() != KS_SUCCESS) return;  // lost, reset or refused: try again next pass
    ++m_renderCount;
    if (m_renderAccumulator >= 1.0f) {
        framesPerSecond = m_renderCount;
        m_renderAccumulator = 0.0f;
        m_renderCount = 0;
    }
    gFrameTime = m_pendingFrameTime;
    m_pendingFrameTime = 0.0f;
    m_pendingTicks = 0;
    KCCallback::Invoke(OnRender, 0);
    driver->EndFrame();
}

int32_t KCApplication::frame() {
    if (!running) return KS_STOP;
    updateStep();
    if (!running) return KS_STOP;
    renderStep();
    return KS_SUCCESS;
}

void KCApplication::setVideoMode(int32_t newWidth, int32_t newHeight, bool newFullscreen, bool newLetterbox) {
    if (newWidth == width && newHeight == height && newFullscreen == fullscreen && newLetterbox == letterbox)
        return;
    width = newWidth;
    height = newHeight;
    fullscreen = newFullscreen;
    letterbox = newLetterbox;
    m_driver.load()->SetVideoMode(width, height, fullscreen, letterbox);
}

int32_t KCApplication::shutdown() {
    // No sound operation may outlive the device: stop and join the thread first.
    if (m_soundThread) {
        m_soundThread->Terminate();
        m_soundThread = nullptr;
    }
    // Nor may a loader still at work (a close during loading) outlive the
    // repository, the renderer and the rest: wait for every engine thread.
    KCThread::JoinAll();
    if (gInput) delete gInput;  // clears gInput itself
    gInput = nullptr;
    DeleteAndClear(gRender);
    DeleteAndClear(gPlatformWindow);
    DeleteAndClear(gFrameTimer);
    if (gSoundDevice) {
        gSoundDevice->Close();
        DeleteAndClear(gSoundDevice);
    }
    DeleteAndClear(gResourceRepository);
    DeleteAndClear(gCommandLine);
    DeleteAndClear(OnReleaseResource);
    DeleteAndClear(OnExternalFrame);
    return KS_SUCCESS;
}

int32_t KCApplication::releaseResourceByHandle(uintptr_t handle) {
    if (!gResourceRepository || handle == 0) return 0;
    const void* pointer = reinterpret_cast<const void*>(handle);
    const KCResourceItem* item = gResourceRepository->FindById(pointer);
    if (!item) return 0;
    switch (item->kind) {
        case KCResourceItem::KIND_TEXTURE:
            gResourceRepository->ReleaseTexture(static_cast<KS_TEXTURE*>(item->data));
            break;
        case KCResourceItem::KIND_XML:
        case KCResourceItem::KIND_DATA:
            gResourceRepository->ReleaseHandle(pointer);
            break;
        default:
            break;
    }
    return 0;
}

int32_t KCApplication::SoundLoop(void* application) {
    KCApplication* self = static_cast<KCApplication*>(application);
    while (!KCThread::IsStopRequested()) {
        self->m_driver.load()->UpdateSound();
        // Real time, whatever clock the main loop is driven by.
        std::this_thread::sleep_for(std::chrono::milliseconds(kSoundRoundMs));
    }
    return KS_FINISHED;
}

int32_t KCApplication::ReleaseResourceCallback(uintptr_t handle) {
    return instance()->releaseResourceByHandle(handle);
}

int32_t KCApplication::ExternalFrameCallback(uintptr_t /*argument*/) { return instance()->frame(); }

}  // namespace KSM
