// The message pump driven by real SDL events, and the key-state ageing.

#include <string>
#include <vector>

#include "platform_fixture.h"

namespace {

using ksm_test::Log;
using KSM::KCInput;

class InputTest : public ksm_test::PlatformTest {};

// Lets a braced list stand inside EXPECT_EQ; the macro would split a bare {1, 2, 4} at its commas.
std::vector<uintptr_t> Codes(std::initializer_list<uintptr_t> codes) { return codes; }

TEST_F(InputTest, MouseButtonsUseTheWindowsCodes) {
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1);  // no code of its own: ignored
    Pump();
    EXPECT_EQ(Log().Of("press"), Codes({1, 2, 4}));
    // The ignored X1 press came last in the queue, yet the last key stays 4, so an unmapped button
    // must not touch it.
    EXPECT_EQ(input->GetLastKey(), 4);
    for (int code : {1, 2, 4}) EXPECT_TRUE(input->IsPressed(code)) << code;

    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    Pump();
    EXPECT_EQ(Log().Of("release"), Codes({2, 4, 1}));
    for (int code : {1, 2, 4}) EXPECT_TRUE(input->IsReleased(code)) << code;
}

TEST_F(InputTest, ShiftIsMirroredIntoCapsLockAndTheTextFollowsTheKey) {
    KeyDown(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    KeyDown(SDLK_a, SDL_SCANCODE_A);
    Text("A");
    Pump();
    EXPECT_EQ(Log().Of("press"), Codes({16, 65}));
    EXPECT_EQ(input->GetKey(16), 1);
    // Shift sets state 20 beside 16, but the log above holds no press for 20: the mirroring
    // changes the state without a callback.
    EXPECT_EQ(input->GetKey(20), 1);
    EXPECT_EQ(input->GetKey(65), 1);
    // The capital comes from the text event; the key event carried plain SDLK_a, whose code is 65
    // for either case.
    EXPECT_EQ(std::wstring(input->GetChars()), L"A");
    EXPECT_EQ(input->GetLastKey(), 65);

    // Ends the step, so the releases below meet keys that are already held.
    input->Update();
    KeyUp(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    KeyUp(SDLK_a, SDL_SCANCODE_A);
    Pump();
    EXPECT_EQ(Log().Of("release"), Codes({16, 65}));
    // 255 marks a key released during the current step; the next Update turns it into 0.
    EXPECT_EQ(input->GetKey(16), 255);
    EXPECT_EQ(input->GetKey(20), 255);

    input->Update();
    KeyDown(SDLK_a, SDL_SCANCODE_A);
    Text("a");
    Pump();
    EXPECT_EQ(std::wstring(input->GetChars()), L"a");
}

TEST_F(InputTest, TextOfAnyLayoutIsTyped) {
    // A Cyrillic layout: the key's symbol is no Latin letter, so its code
    // comes from its position; the text is the layout's.
    KeyDown(0x0444, SDL_SCANCODE_A);
    // The two UTF-8 bytes decode to one wide character: (0x11 << 6) + 0x04 = 0x444.
    Text("\xD1\x84");  // U+0444
    Pump();
    EXPECT_EQ(Log().Of("press"), Codes({65}));
    EXPECT_EQ(std::wstring(input->GetChars()), std::wstring(1, L'\x0444'));

    input->Update();
    KeyDown(SDLK_1, SDL_SCANCODE_1);
    Text("!");
    Pump();
    EXPECT_EQ(std::wstring(input->GetChars()), L"!");
}

TEST_F(InputTest, HeldKeyRepeatsItsPress) {
    KeyDown(SDLK_a, SDL_SCANCODE_A);
    Text("a");
    KeyDown(SDLK_a, SDL_SCANCODE_A, true);
    Text("a");
    Pump();
    EXPECT_EQ(Log().Of("press"), Codes({65, 65}));
    EXPECT_EQ(input->GetKey(65), 2);  // the repeat counts on
    // Ageing takes the state from 2 to 3 and the repeat below adds one more, giving 4. It also
    // clears the text, so only one new letter is expected, while the log keeps all three presses.
    input->Update();
    KeyDown(SDLK_a, SDL_SCANCODE_A, true);
    Text("a");
    Pump();
    EXPECT_EQ(Log().Of("press").size(), 3u);
    EXPECT_EQ(input->GetKey(65), 4);
    EXPECT_EQ(std::wstring(input->GetChars()), L"a");
    // Nothing of the text was left behind in the queue.
    SDL_Event e;
    EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT), 0);
}

TEST_F(InputTest, ControlKeysTypeNothingButArePressed) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode sc;
        int code;
    };
    const Case cases[] = {{SDLK_LEFT, SDL_SCANCODE_LEFT, 37},     {SDLK_UP, SDL_SCANCODE_UP, 38},
                          {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},   {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
                          {SDLK_DELETE, SDL_SCANCODE_DELETE, 46}, {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
                          {SDLK_RETURN, SDL_SCANCODE_RETURN, 13}, {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27}};
    for (const Case& c : cases) {
        Log().calls.clear();
        input->Update();
        KeyDown(c.sym, c.sc);
        Pump();
        EXPECT_EQ(Log().Of("press"), Codes({static_cast<uintptr_t>(c.code)})) << c.code;
        EXPECT_EQ(std::wstring(input->GetChars()), L"") << c.code;
        EXPECT_TRUE(KCInput::IsControlKey(c.code)) << c.code;
    }
    EXPECT_FALSE(KCInput::IsControlKey(32));
    EXPECT_FALSE(KCInput::IsControlKey(65));
    EXPECT_FALSE(KCInput::IsControlKey(9));
}

TEST_F(InputTest, AgeingClearsTheTypedTextAndTheLastKey) {
    KeyDown(SDLK_b, SDL_SCANCODE_B);
    Text("b");
    Pump();
    ASSERT_EQ(input->GetLastKey(), 66);
    input->Update();
    EXPECT_EQ(input->GetLastKey(), 0);
    EXPECT_EQ(std::wstring(input->GetChars()), L"");
}

TEST_F(InputTest, HeldKeyCountsUpAndWrapsFrom125To2) {
    KeyDown(SDLK_x, SDL_SCANCODE_X);
    Pump();
    // The pump alone gives state 1, and each Update adds one entry, so seen[i] is the state after
    // i updates: seen[124] is 125.
    std::vector<int> seen{input->GetKey(88)};
    for (int step = 0; step < 127; ++step) {
        input->Update();
        seen.push_back(input->GetKey(88));
    }
    for (int i = 0; i < 125; ++i) ASSERT_EQ(seen[i], i + 1) << i;
    // The step after 125 goes to 2 and not to 1, because 1 is the state of a fresh press and a
    // held key must not look newly pressed.
    EXPECT_EQ(seen[125], 2);
    EXPECT_EQ(seen[126], 3);
}

TEST_F(InputTest, KeyStateTable) {
    // Each row: the key's state before, the events of one step, the state
    // after the pump, then after the next ageing.
    struct Row {
        const char* what;
        int before;  // reached by pressing and ageing (-1: released this step)
        std::vector<bool> events;  // true press, false release
        int afterPump;
        int afterAgeing;
    };
    // A press on a held key adds one, a press on a key that is up or just released gives 1, and a
    // release gives 255, which ages to 0. Presses wrap sooner than ageing: a repeat at 121 gives
    // 2, while Update alone counts up to 125.
    const Row rows[] = {
        {"press from up", 0, {true}, 1, 2},
        {"press and release in one step", 0, {true, false}, 255, 0},
        {"release, then a fast re-press", 5, {false, true}, 1, 2},
        {"press right after a release step", -1, {true}, 1, 2},
        {"repeat while held", 5, {true}, 6, 7},
        {"repeat at 121 starts again at 2", 121, {true}, 2, 3},
        {"release of a held key", 40, {false}, 255, 0},
    };
    for (const Row& row : rows) {
        KSM::KCInput fresh;
        input.reset();  // only one input state is published at a time
        KSM::KCInput* in = &fresh;
        if (row.before != 0) {
            KeyDown(SDLK_k, SDL_SCANCODE_K);
            // Called directly because the fixture's Pump() would pass its own input, which is null
            // inside this loop.
            KSM::KCInput::PumpMessages(in, window.get());
            if (row.before < 0) {
                KeyUp(SDLK_k, SDL_SCANCODE_K);
                KSM::KCInput::PumpMessages(in, window.get());
            } else {
                // The press already gave 1, so before - 1 updates are needed: four of them to
                // reach 5.
                for (int s = 1; s < row.before; ++s) in->Update();
            }
            ASSERT_EQ(in->GetKey(75), row.before < 0 ? 255 : row.before) << row.what;
        }
        for (bool press : row.events) {
            // The repeat flag is set whenever the key was held before the row, even for the
            // re-press after a release, which must still restart at 1.
            if (press)
                KeyDown(SDLK_k, SDL_SCANCODE_K, row.before > 0);
            else
                KeyUp(SDLK_k, SDL_SCANCODE_K);
        }
        KSM::KCInput::PumpMessages(in, window.get());
        EXPECT_EQ(in->GetKey(75), row.afterPump) << row.what;
        in->Update();
        EXPECT_EQ(in->GetKey(75), row.afterAgeing) << row.what;
    }
    input = std::make_unique<KSM::KCInput>();
}

TEST_F(InputTest, CapsLockIsNeverCountedUp) {
    KeyDown(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    Pump();
    // Three updates take 16 from 1 to 4, while 20 has to stay at 1.
    for (int step = 0; step < 3; ++step) input->Update();
    EXPECT_EQ(input->GetKey(16), 4);
    EXPECT_EQ(input->GetKey(20), 1);
    // The right Shift ends the hold begun with the left one, because both map to code 16.
    KeyUp(SDLK_RSHIFT, SDL_SCANCODE_RSHIFT);
    Pump();
    input->Update();
    EXPECT_EQ(input->GetKey(16), 0);
    EXPECT_EQ(input->GetKey(20), 0);
}

TEST_F(InputTest, OutOfRangeCodesReadUp) {
    // Valid codes run from 0 to 255; -1 and 256 lie just past either end and have to read as 0,
    // the same as a key that is up.
    EXPECT_EQ(input->GetKey(-1), 0);
    EXPECT_EQ(input->GetKey(256), 0);
    EXPECT_FALSE(input->IsPressed(1000));
}

TEST_F(InputTest, PublishesItselfAndItsPointer) {
    EXPECT_EQ(KSM::gInput, input.get());
    ASSERT_NE(KSM::gPointerPosition, nullptr);
    Motion(10, 20);
    Pump();
    EXPECT_EQ(*KSM::gPointerPosition, KSM::KS_POINT(10, 20));
    input.reset();
    EXPECT_EQ(KSM::gInput, nullptr);
    EXPECT_EQ(KSM::gPointerPosition, nullptr);
}

TEST_F(InputTest, WindowedPointerKeepsCurrentAndPrevious) {
    Motion(100, 50);
    // Both moves arrive in one pump, so the previous position is that of the event before and not
    // that of the last step or pump.
    Motion(120, 70);
    Pump();
    EXPECT_EQ(Log().Of("move").size(), 2u);
    EXPECT_EQ(input->GetPointer(), KSM::KS_POINT(120, 70));
    EXPECT_EQ(input->GetPreviousPointer(), KSM::KS_POINT(100, 50));
}

TEST_F(InputTest, FocusAndCloseReachTheirCallbacks) {
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    EXPECT_EQ(Log().Of("activate").size(), 1u);
    EXPECT_EQ(Log().Of("deactivate").size(), 1u);

    // One close request: the window's close and the quit that may follow it.
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Pump();
    // Close and quit arrived in the same pump and count as one request, so the callback runs once.
    EXPECT_EQ(Log().Of("close").size(), 1u);
    EXPECT_NE(window->GetSDLWindow(), nullptr);  // closing is the callback's business

    Push(quit);  // a quit on its own (a signal) is a close request too
    Pump();
    EXPECT_EQ(Log().Of("close").size(), 2u);
}

// For letters the symbol wins over the position: SDLK_a at the US Q position gives 65. The
// position is the fallback, so an ampersand on the 1 key gives 49. Keypad Enter shares 13 with
// Return.
TEST(VirtualKey, MapsSdlKeysToWindowsCodes) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode sc;
        int code;
    };
    const Case cases[] = {
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8}, {SDLK_TAB, SDL_SCANCODE_TAB, 9},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16},      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17},
        {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 20},  {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},        {SDLK_END, SDL_SCANCODE_END, 35},
        {SDLK_HOME, SDL_SCANCODE_HOME, 36},          {SDLK_INSERT, SDL_SCANCODE_INSERT, 45},
        {SDLK_0, SDL_SCANCODE_0, 48},                {SDLK_9, SDL_SCANCODE_9, 57},
        {SDLK_a, SDL_SCANCODE_A, 65},                {SDLK_z, SDL_SCANCODE_Z, 90},
        {SDLK_a, SDL_SCANCODE_Q, 65},  // a layout with A where US has Q
        {SDLK_AMPERSAND, SDL_SCANCODE_1, 49},  // a top-row digit key whose symbol is no digit
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 96},          {SDLK_KP_9, SDL_SCANCODE_KP_9, 105},
        {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 106}, {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 111},
        {SDLK_F1, SDL_SCANCODE_F1, 112},             {SDLK_F12, SDL_SCANCODE_F12, 123},
    };
    for (const Case& c : cases) EXPECT_EQ(KSM::VirtualKeyFromSdl(c.sym, c.sc), c.code) << c.code;

    // Keys with no code of their own get a non-zero one that no named key uses.
    const int named[] = {8, 9, 13, 16, 17, 20, 27, 32, 35, 36, 37, 38, 39, 40, 45, 46};
    for (SDL_Scancode sc : {SDL_SCANCODE_KBDILLUMTOGGLE, SDL_SCANCODE_EJECT, SDL_SCANCODE_UNKNOWN}) {
        const int code = KSM::VirtualKeyFromSdl(SDLK_UNKNOWN, sc);
        // Zero is what GetLastKey returns when no key was pressed, and 256 is out of range, so the
        // code must lie between 1 and 255.
        EXPECT_GT(code, 0);
        EXPECT_LT(code, 256);
        for (int n : named) EXPECT_NE(code, n);
        // These ranges hold the digits, the letters, and the keypad and function keys.
        EXPECT_FALSE(code >= 48 && code <= 57);
        EXPECT_FALSE(code >= 65 && code <= 90);
        EXPECT_FALSE(code >= 96 && code <= 123);
    }
}

}  // namespace
