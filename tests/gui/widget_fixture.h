#pragma once
// Helpers of the widget tests: the textures and the bitmap font the widgets
// load (written at test time), typing through real SDL key and text events,
// frames of the GUI's update walk at a chosen frame time, and a recorder of
// the four callback records every widget may invoke.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/core/callback.h"
#include "engine/app/core/globals.h"
#include "engine/files/resource_repository.h"
#include "gui_fixture.h"
#include "sdl_events.h"

namespace widget_test {

using sprite_test::Name;

// Callback records hand their widget to these, which log it.
struct KS_HOOK {
    std::string what;
    uintptr_t widget;
    bool operator==(const KS_HOOK& o) const { return what == o.what && widget == o.widget; }
};
inline std::vector<KS_HOOK>& Hooks() {
    static std::vector<KS_HOOK> hooks;
    return hooks;
}
inline int32_t HookEnter(uintptr_t w) { Hooks().push_back({"enter", w}); return 0; }
inline int32_t HookLeave(uintptr_t w) { Hooks().push_back({"leave", w}); return 0; }
inline int32_t HookPress(uintptr_t w) { Hooks().push_back({"press", w}); return 0; }
inline int32_t HookClick(uintptr_t w) { Hooks().push_back({"click", w}); return 0; }
inline int32_t HookOther(uintptr_t w) { Hooks().push_back({"other", w}); return 0; }
inline std::vector<std::string> HookNames() {
    std::vector<std::string> names;
    for (const KS_HOOK& h : Hooks()) names.push_back(h.what);
    return names;
}

// A bitmap font with line height 20: letters and digits advance 10, the
// blank 5, '.' 4, '/' 6, 'W' 30, '|' 3 and '?' 8 pixels.
inline std::string FontXml() {
    std::ostringstream chars;
    int count = 0;
    auto add = [&](int id, int advance) {
        chars << "<char id='" << id << "' x='" << (count % 16) * 8 << "' y='" << (count / 16) * 16
              << "' width='8' height='16' xoffset='0' yoffset='0' xadvance='" << advance << "'/>";
        ++count;
    };
    for (int c = 'a'; c <= 'z'; ++c) add(c, 10);
    for (int c = 'A'; c <= 'Z'; ++c) add(c, c == 'W' ? 30 : 10);
    for (int c = '0'; c <= '9'; ++c) add(c, 10);
    add(' ', 5);
    add('.', 4);
    add('/', 6);
    add('|', 3);
    add('?', 8);
    std::ostringstream out;
    out << "<font><info face='test'/><common lineHeight='20' base='16' scaleW='128' scaleH='128'/>"
        << "<pages><page id='0' file='font.png'/></pages><chars count='" << count << "'>" << chars.str()
        << "</chars></font>";
    return out.str();
}

class WidgetFixture : public gui_test::GuiInputFixture {
protected:
    void WriteFiles() override {
        using sprite_test::WritePng;
        WritePng("box.png", 100, 20, 0xFF2050A0);      // check box strip: frames of 20 x 20
        WritePng("switch.png", 60, 30, 0xFF208020);    // switch panel
        WritePng("knob.png", 20, 30, 0xFFE0E0E0);      // switch knob
        WritePng("panel.png", 200, 100, 0xFF806040);   // panel
        WritePng("bar.png", 200, 20, 0xFF404080);      // progress bar: two halves of 100 x 20
        WritePng("anim.png", 128, 64, 0xFF408040);     // 4 x 2 grid of 32 x 32
        WritePng("slider12.png", 240, 20, 0xFF808080); // frames of 20 x 20
        WritePng("slider13.png", 260, 20, 0xFF909090); // frames of 20 x 20
        WritePng("track.png", 400, 20, 0xFF303030);    // track of 200 x 20
        WritePng("runner.png", 20, 20, 0xFFF0F0F0);
        WritePng("wide_runner.png", 200, 20, 0xFFF0F0F0);
        WritePng("line.png", 200, 30, 0xFF101010);     // edit line background
        WritePng("list_panel.png", 200, 90, 0xFF202020);
        WritePng("highlight.png", 200, 20, 0xFF505000);
        WritePng("row.png", 200, 25, 0xFF000050);
        WritePng("font.png", 128, 128, 0xFFFFFFFF);
        sprite_test::WriteText("font.xml", FontXml());
    }

    void SetUp() override {
        gui_test::GuiInputFixture::SetUp();
        if (HasFatalFailure()) return;
        Hooks().clear();
        savedFrameTime = KSM::gFrameTime;
        enter = KSM::KCCallback::Create(&HookEnter, "enter");
        leave = KSM::KCCallback::Create(&HookLeave, "leave");
        press = KSM::KCCallback::Create(&HookPress, "press");
        click = KSM::KCCallback::Create(&HookClick, "click");
    }

    void TearDown() override {
        gui_test::GuiInputFixture::TearDown();
        // The widgets are gone with the tree: the records were never theirs.
        for (KSM::KCCallback* record : {enter, leave, press, click}) delete record;
        KSM::gFrameTime = savedFrameTime;
    }

    // Adds a widget to the tree, rebuilds the draw levels and loads resources.
    template <typename W>
    W* Add(W* widget, bool hook = true) {
        if (hook) {
            widget->SetEnterCallback(enter);
            widget->SetLeaveCallback(leave);
            widget->SetPressCallback(press);
            widget->SetClickCallback(click);
        }
        gui->AddObject(widget);
        gui->Rebuild();
        gui->LoadResources();
        return widget;
    }

    // A left click: press and release at the pointer's place.
    void Click(Uint8 button = SDL_BUTTON_LEFT) {
        Button(true, button);
        Button(false, button);
    }

    // A key press with the text it types (none for control keys), then its
    // release, each in an update step of its own.
    void Type(SDL_Keycode sym, SDL_Scancode scancode, const char* text = nullptr) {
        PushEvent(sdl_events::Key(true, sym, scancode));
        if (text) PushEvent(sdl_events::Text(text));
        Step();
        Key(false, sym, scancode);
    }

    // Letters, digits and a few symbols, one key each.
    void TypeText(const std::string& text) {
        for (char c : text) {
            const std::string one(1, c);
            if (c >= 'a' && c <= 'z') {
                Type(SDLK_a + (c - 'a'), SDL_Scancode(SDL_SCANCODE_A + (c - 'a')), one.c_str());
            } else if (c >= 'A' && c <= 'Z') {
                Type(SDLK_a + (c - 'A'), SDL_Scancode(SDL_SCANCODE_A + (c - 'A')), one.c_str());
            } else if (c >= '0' && c <= '9') {
                Type(SDLK_0 + (c - '0'), c == '0' ? SDL_SCANCODE_0 : SDL_Scancode(SDL_SCANCODE_1 + (c - '1')),
                     one.c_str());
            } else if (c == ' ') {
                Type(SDLK_SPACE, SDL_SCANCODE_SPACE, " ");
            } else if (c == '.') {
                Type(SDLK_PERIOD, SDL_SCANCODE_PERIOD, ".");
            } else if (c == '/') {
                Type(SDLK_SLASH, SDL_SCANCODE_SLASH, "/");
            } else if (c == '%') {
                Type(SDLK_5, SDL_SCANCODE_5, "%");
            } else {
                ADD_FAILURE() << "no key for " << c;
            }
        }
    }

    // One frame of the GUI's update walk at the given frame time.
    KSM::KS_GUI_EVENT* Frame(float seconds = 0.016f) {
        KSM::gFrameTime = seconds;
        return gui->Update();
    }

    // The codes of the walks since the last call, as "walk:id:code" texts
    // (walks that returned nothing are left out).
    std::vector<std::string> Reports() {
        std::vector<std::string> out;
        for (const gui_test::KS_WALK& w : walks)
            if (w.id != -1 || w.code != 0) out.push_back(w.walk + ":" + std::to_string(w.id) + ":" + std::to_string(w.code));
        walks.clear();
        return out;
    }

    // The references the repository counts on a test file.
    int32_t Refs(const std::string& file) {
        KSM::KCResourceItem* item = Item(file);
        return item ? item->refCount : -1;
    }

    // The device texture the renderer made for a test file's texture.
    KSM::KCDeviceTexture* DeviceTexture(const std::string& file) {
        KSM::KCResourceItem* item = Item(file);
        if (!item || item->kind != KSM::KCResourceItem::KIND_TEXTURE) return nullptr;
        return static_cast<KSM::KS_TEXTURE*>(item->data)->texture;
    }

    // Vertices drawn with a test file's texture since the last call.
    std::vector<KSM::KS_VERTEX> VerticesOf(const std::string& file) {
        KSM::KCDeviceTexture* texture = DeviceTexture(file);
        std::vector<KSM::KS_VERTEX> out;
        for (const sprite_test::KS_RECORDED_DRAW& d : TakeDraws())
            if (texture && d.texture == texture) out.insert(out.end(), d.vertices.begin(), d.vertices.end());
        return out;
    }

    KSM::KCCallback* enter = nullptr;
    KSM::KCCallback* leave = nullptr;
    KSM::KCCallback* press = nullptr;
    KSM::KCCallback* click = nullptr;

private:
    static void PushEvent(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    float savedFrameTime = 0.0f;
};

// Bounds of a run of vertices in design coordinates.
struct KS_BOX {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
};
inline KS_BOX BoxOf(const std::vector<KSM::KS_VERTEX>& vertices, size_t first = 0, size_t count = 4) {
    KS_BOX box;
    for (size_t i = first; i < first + count && i < vertices.size(); ++i) {
        box.left = std::min(box.left, vertices[i].x);
        box.right = std::max(box.right, vertices[i].x);
        box.top = std::min(box.top, vertices[i].y);
        box.bottom = std::max(box.bottom, vertices[i].y);
    }
    return box;
}

}  // namespace widget_test
