#pragma once
// Helpers of the window tests: a window class that logs every hook and
// transition callback, a factory that makes it (and the engine's plain and
// edit-box windows) from window files, a recorder of the manager's reports
// and sounds, and two fixtures:
//
// - WindowFixture: a renderer on the recording device and a repository with
//   the test group, for windows and managers driven by hand;
// - WindowPlayerFixture: a real OpenGL renderer on an offscreen SDL window,
//   the input state and the message pump feeding the manager the way the
//   game's callbacks do, with the window files of tests/data/gui/ and their
//   images, so tests can play a window and look at the screen.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "engine/app/core/callback.h"
#include "engine/app/core/globals.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_window.h"
#include "engine/render/image_io.h"
#include "render/sprite_fixture.h"
#include "input_hooks.h"
#include "sdl_events.h"

namespace window_test {

using Log = std::vector<std::string>;

// Logs every hook and, once installed, every transition callback.
class KCProbeWindow : public KSM::KCWindow {
public:
    KCProbeWindow() {
        // Each index needs its own function to tell them apart.
        SetCallback(0, this, [](void* w) { static_cast<KCProbeWindow*>(w)->Add("cb0"); });
        SetCallback(1, this, [](void* w) { static_cast<KCProbeWindow*>(w)->Add("cb1"); });
        SetCallback(2, this, [](void* w) { static_cast<KCProbeWindow*>(w)->Add("cb2"); });
        SetCallback(3, this, [](void* w) { static_cast<KCProbeWindow*>(w)->Add("cb3"); });
        SetCallback(4, this, [](void* w) { static_cast<KCProbeWindow*>(w)->Add("cb4"); });
        SetCallback(5, this, [](void* w) { static_cast<KCProbeWindow*>(w)->Add("cb5"); });
        SetCallback(6, this, [](void* w) { static_cast<KCProbeWindow*>(w)->Add("cb6"); });
        SetCallback(7, this, [](void* w) { static_cast<KCProbeWindow*>(w)->Add("cb7"); });
    }

    void OnLoadXml(const pugi::xml_node&) override { Add("OnLoadXml"); }
    void OnGuiLoaded(const pugi::xml_node& gui) override {
        Add(std::string("OnGuiLoaded:") + (gui ? gui.name() : "none"));
    }
    void ReadSettings(const pugi::xml_node& settings) override {
        Add(std::string("ReadSettings:") + (settings ? settings.attribute("tag").as_string() : "none"));
    }
    void OnShowBegin() override { Add("OnShowBegin"); }
    void OnShowStarted() override { Add("OnShowStarted"); }
    void OnShown() override { Add("OnShown"); }
    void OnHideBegin() override { Add("OnHideBegin"); }
    void OnHideStarted() override { Add("OnHideStarted"); }
    void OnHidden() override { Add("OnHidden"); }
    void OnDeactivate() override { Add("OnDeactivate"); }
    void OnActivate() override { Add("OnActivate"); }
    void Refresh() override { Add("Refresh"); }
    void OnLoadResources() override { Add("OnLoadResources"); }
    void OnUnloadResources() override { Add("OnUnloadResources"); }
    void OnSecond() override { Add("OnSecond"); }
    void OnUpdate() override { Add("OnUpdate"); }
    intptr_t OnButtonDown(int32_t code) override {
        Add("press");
        return KCWindow::OnButtonDown(code);
    }
    KSM::KS_GUI_EVENT* OnButtonUp(int32_t code) override {
        Add("release");
        return KCWindow::OnButtonUp(code);
    }
    KSM::KS_GUI_EVENT* OnMouseMove() override {
        Add("move");
        if (onMove) onMove();
        return KCWindow::OnMouseMove();
    }
    void OnGuiEvent(int32_t id) override { Add("gui:" + std::to_string(id)); }

    // Only the entries that start with one of the prefixes (all when none).
    Log Take(const std::vector<std::string>& prefixes = {}) {
        Log& log = shared ? *shared : own;
        Log out;
        for (const std::string& entry : log) {
            if (prefixes.empty()) {
                out.push_back(entry);
                continue;
            }
            for (const std::string& p : prefixes)
                if (entry.compare(0, p.size(), p) == 0) {
                    out.push_back(entry);
                    break;
                }
        }
        log.clear();
        return out;
    }

    void Add(const std::string& entry) {
        (shared ? *shared : own).push_back(GetName() + ":" + entry);
        if (onEntry) onEntry(entry);
    }
    Log* shared = nullptr;

    // Where the entries go: the window's own log, or one shared by several
    // windows (the manager tests watch their order).
    Log own;
    // Runs inside every pointer move the window receives.
    std::function<void()> onMove;
    // Runs inside every hook and handler, with its entry ("press",
    // "OnShowBegin", ...), once it is logged.
    std::function<void(const std::string& entry)> onEntry;
};

// The test's window factory: "TEST_PROBE", "G_WINDOW_SIMPLE",
// "G_WINDOW_EDITBOX"; anything else is no window.
inline KSM::KCWindow* CreateTestWindow(const pugi::xml_document& document) {
    const pugi::xml_node root = document.document_element();
    const std::string type = root.attribute("_type").as_string();
    KSM::KCWindow* window = nullptr;
    if (type == "TEST_PROBE")
        window = new KCProbeWindow;
    else if (type == "G_WINDOW_SIMPLE")
        window = new KSM::KCWindow_Simple;
    else if (type == "G_WINDOW_EDITBOX")
        window = new KSM::KCWindow_Editbox;
    if (window) window->Load(root);
    return window;
}

// A probe window loaded from the XML text; text that is no XML fails the test.
inline std::unique_ptr<KCProbeWindow> Parse(const std::string& xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
    auto window = std::make_unique<KCProbeWindow>();
    window->Load(doc.document_element());
    return window;
}

// The manager's reports and the click sounds, in arrival order.
struct KCRecorder {
    Log reports;
    Log sounds;

    static void OnReport(void* self, const std::string& text) {
        static_cast<KCRecorder*>(self)->reports.push_back(text);
    }
    static void OnSound(void* self, const std::string& name) {
        static_cast<KCRecorder*>(self)->sounds.push_back(name);
    }
    Log TakeReports() {
        Log out;
        out.swap(reports);
        return out;
    }
};

// A window file with the given root attributes and body.
inline std::string WindowXml(const std::string& attributes, const std::string& body = "") {
    return "<window " + attributes + ">" + body + "</window>";
}

class WindowFixture : public sprite_test::RenderFixture {
protected:
    void SetUp() override {
        KSM::gFrameTime = 0.0f;
        sprite_test::RenderFixture::SetUp();
        if (HasFatalFailure()) return;
        manager = std::make_unique<KSM::KCWindowManager>(&CreateTestWindow, nullptr);
        manager->SetEventCallback(&recorder, &KCRecorder::OnReport);
        manager->SetSoundCallback(&recorder, &KCRecorder::OnSound);
    }

    void TearDown() override {
        manager.reset();
        KSM::gFrameTime = 0.0f;
        sprite_test::RenderFixture::TearDown();
    }

    // A window file in a group of its own (a group lists and reads its
    // folder once, when it is mounted), loaded by the manager.
    KSM::KCWindow* LoadFile(const std::string& name, const std::string& xml) {
        static int serial = 0;
        const std::string group = "data/window_" + name + "_" + std::to_string(++serial);
        const std::string folder = KSM::KCFileSystem::Instance().GetResourcePath() + group + "/";
        sprite_test::fs::create_directories(folder);
        std::ofstream(folder + "window.xml", std::ios::binary | std::ios::trunc) << xml;
        EXPECT_EQ(repository->Load(group, ""), 1) << group;
        return manager->LoadWindow(group + " window.xml");
    }

    // A probe window of the manager with the given root attributes and body.
    KCProbeWindow* LoadProbe(const std::string& name, const std::string& attributes = "",
                             const std::string& body = "") {
        auto* window = dynamic_cast<KCProbeWindow*>(
            LoadFile(name, WindowXml("_type='TEST_PROBE' _name='" + name + "' " + attributes, body)));
        EXPECT_NE(window, nullptr) << name;
        return window;
    }

    // One frame of the game's per-frame work.
    void Frame(float dt) {
        KSM::gFrameTime = dt;
        manager->Update();
    }
    void Frames(int count, float dt) {
        for (int i = 0; i < count; ++i) Frame(dt);
    }

    std::vector<std::string> OpenNames() {
        std::vector<std::string> names;
        for (KSM::KCWindow* w : manager->GetOpenWindows()) names.push_back(w->GetName());
        return names;
    }

    KCRecorder recorder;
    std::unique_ptr<KSM::KCWindowManager> manager;
};

// Reads a file of the test data folder.
inline std::string ReadTestData(const std::string& relative) {
    const char* root = std::getenv("KSM_TEST_DATA");
    std::ifstream in(std::string(root ? root : ".") + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A horizontal strip of frames, each w x h of one colour.
inline void WriteStrip(const std::string& file, int w, int h, const std::vector<uint32_t>& colours) {
    sprite_test::Root();
    sprite_test::fs::create_directories(sprite_test::GroupFolder());
    const int width = w * int(colours.size());
    std::vector<uint32_t> pixels(size_t(width) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < width; ++x) pixels[size_t(y) * size_t(width) + size_t(x)] = colours[size_t(x / w)];
    ASSERT_TRUE(KSM::SavePng(sprite_test::GroupFolder() + file, width, h, pixels));
}

// Colours of the player fixture's images.
constexpr uint32_t kClear = 0xFF444444u;
constexpr uint32_t kBackground = 0xFF203060u;
constexpr uint32_t kNormal = 0xFFFF0000u;
constexpr uint32_t kHover = 0xFF00FF00u;
constexpr uint32_t kPressed = 0xFF0000FFu;
constexpr uint32_t kDisabled = 0xFF808080u;

class WindowPlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        KSM::gFrameTime = 0.0f;
        sprite_test::Root();
        // Window files from the test data, the images they name made here.
        for (const char* file : {"window_screen.xml", "window_confirm.xml", "window_editbox.xml",
                                 "window_scenes.xml", "window_other.xml"})
            sprite_test::WriteText(file, ReadTestData(std::string("gui/") + file));
        WriteStrip("window_button.png", 48, 32, {kNormal, kHover, kPressed, 0xFFFFFFFFu, kDisabled});
        sprite_test::WritePng("window_background.png", 16, 16, kBackground);
        sprite_test::WritePng("window_line.png", 200, 30, 0xFF000000u);
        // A font whose glyph "A" is an 8 x 12 white block and whose other
        // glyphs are empty cells.
        std::vector<uint32_t> page(64 * 16, 0u);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 8; ++x) page[size_t(y) * 64 + size_t(x)] = 0xFFFFFFFFu;
        sprite_test::fs::create_directories(sprite_test::GroupFolder());
        ASSERT_TRUE(KSM::SavePng(sprite_test::GroupFolder() + "window_font.png", 64, 16, page));
        std::string chars;
        for (int c = 32; c < 127; ++c) {
            const bool block = c == 'A';
            chars += "<char id='" + std::to_string(c) + "' x='" + (block ? "0" : "16") +
                     "' y='0' width='8' height='12' xoffset='0' yoffset='0' xadvance='10'/>";
        }
        sprite_test::WriteText("window_font.xml",
                               "<font><info face='Blocks'/><common lineHeight='16' base='12' scaleW='64' "
                               "scaleH='16'/><chars>" + chars + "</chars></font>");

        platform = std::make_unique<KSM::KCPlatformWindow>();
        platform->Create("window test");
        ASSERT_NE(platform->GetSDLWindow(), nullptr) << SDL_GetError();
        render = std::make_unique<KSM::KCRender>();
        ASSERT_EQ(render->Init(platform->GetSDLWindow()), 1);
        repository = std::make_unique<KSM::KCResourceRepository>();
        KSM::gResourceRepository = repository.get();
        ASSERT_EQ(repository->Load(sprite_test::Group(), ""), 1);
        input = std::make_unique<KSM::KCInput>();
        manager = std::make_unique<KSM::KCWindowManager>(&CreateTestWindow, nullptr);
        manager->SetEventCallback(&recorder, &KCRecorder::OnReport);
        manager->SetSoundCallback(&recorder, &KCRecorder::OnSound);

        Active() = this;
        inputHooks.Install(KSM::OnPress, &OnPress);
        inputHooks.Install(KSM::OnRelease, &OnRelease);
        inputHooks.Install(KSM::OnPointerMove, &OnMove);
        Step();  // whatever creating the window queued
    }

    void TearDown() override {
        inputHooks.Restore();
        Active() = nullptr;
        manager.reset();
        input.reset();
        KSM::gResourceRepository = nullptr;
        repository.reset();
        render.reset();
        platform.reset();
        KSM::gFrameTime = 0.0f;
    }

    // One update step of the main loop: the key states age, then the pump
    // turns what was pushed into the input callbacks.
    void Step() {
        input->Update();
        KSM::KCInput::PumpMessages(input.get(), platform.get());
    }
    // One frame of the game's per-frame work.
    void Frame(float dt = 0.1f) {
        KSM::gFrameTime = dt;
        manager->Update();
    }
    // Frames until every transition has run its course.
    void Settle() {
        for (int i = 0; i < 30; ++i) Frame(0.1f);
    }

    void MoveTo(int x, int y) {
        Push(sdl_events::Motion(x, y));
        Step();
    }
    void Button(bool down, Uint8 button = SDL_BUTTON_LEFT) {
        Push(sdl_events::MouseButton(down, button));
        Step();
    }
    void Click(int x, int y) {
        MoveTo(x, y);
        Button(true);
        Button(false);
    }
    // A key press that types a text (as SDL delivers it), then its release.
    void Type(SDL_Keycode sym, SDL_Scancode scancode, const char* text) {
        Push(sdl_events::Key(true, sym, scancode));
        if (text && *text) Push(sdl_events::Text(text));
        Step();
        Push(sdl_events::Key(false, sym, scancode));
        Step();
    }

    // Draws the open windows and returns the screenshot.
    KSM::KS_IMAGE Screenshot() {
        KSM::KS_IMAGE shot;
        EXPECT_EQ(render->BeginFrame(), 1);
        manager->DrawAll();
        const std::string path = sprite_test::Root() + "/window_shot.png";
        EXPECT_TRUE(render->SaveScreenshot(path));
        render->EndFrame();
        EXPECT_TRUE(KSM::DecodeImageFile(path, shot));
        return shot;
    }
    static uint32_t At(const KSM::KS_IMAGE& image, int x, int y) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
        return image.pixels[size_t(y) * size_t(image.width) + size_t(x)] | 0xFF000000u;
    }
    static bool Near(uint32_t a, uint32_t b) {
        for (int s : {0, 8, 16})
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 3) return false;
        return true;
    }

    KCRecorder recorder;
    std::unique_ptr<KSM::KCPlatformWindow> platform;
    std::unique_ptr<KSM::KCRender> render;
    std::unique_ptr<KSM::KCResourceRepository> repository;
    std::unique_ptr<KSM::KCInput> input;
    std::unique_ptr<KSM::KCWindowManager> manager;
    // What the manager answered to each input callback.
    std::vector<bool> pressHandled, releaseHandled;

private:
    static WindowPlayerFixture*& Active() {
        static WindowPlayerFixture* active = nullptr;
        return active;
    }
    static int32_t OnPress(uintptr_t code) {
        Active()->pressHandled.push_back(Active()->manager->OnPress(int32_t(code)));
        return 0;
    }
    static int32_t OnRelease(uintptr_t code) {
        Active()->releaseHandled.push_back(Active()->manager->OnRelease(int32_t(code)));
        return 0;
    }
    static int32_t OnMove(uintptr_t) {
        Active()->manager->OnMouseMove();
        return 0;
    }
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    input_hooks::KCInputHooks inputHooks{"window test"};
};

}  // namespace window_test
