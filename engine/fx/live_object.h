// Live objects: everything that lives for a while and is driven frame by frame
// (bots, timers, pages, page items, slide effects). A live object has one way
// in, a numbered message, whose result tells the caller to go on, to stop the
// current pass, or to delete the object.
#pragma once

#include <cstdint>
#include <string>

namespace KSM {

// Message ids understood by live objects. a, b, c are floats; data is a
// pointer-sized integer (a button code or a pointer).
enum KS_MESSAGE_ID : int32_t {
    KM_TICK = 1,                  // advance by gFrameTime; 0, -109 stop the pass, -113 delete me
    KM_DRAW = 2,                  // 0, or -109 to stop the draw pass
    KM_SET_POSITION = 12,         // a = x, b = y in pixels
    KM_GET_WIDTH = 23,            // result: width in pixels
    KM_GET_HEIGHT = 24,           // result: height in pixels
    KM_LAYOUT_NOTICE = 25,        // data 4, sent after a set position; nobody acts on it
    KM_SET_PARENT_TRANSFORM = 32, // data: const KS_TRANSFORM* of the parent
    KM_SET_FINISH_CALLBACK = 38,  // data: const KCCallback*, copied by value; null ignored
    KM_FINISH_NOW = 45,           // jump to the end state
    KM_PRESS = 47,                // data: button or key code; -109 consumed
    KM_RELEASE = 48,              // data: button or key code; -109 consumed
    KM_POINTER_MOVE = 49,         // -109 consumed
    KM_LOAD_RESOURCES = 50,
    KM_UNLOAD_RESOURCES = 51,
    KM_REFRESH = 56,              // refresh displayed data
};

// Four characters packed into one 32-bit integer, the first in the high byte
// ("noid" -> 'n' << 24 | 'o' << 16 | 'i' << 8 | 'd').
constexpr uint32_t MakeFourCC(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

constexpr uint32_t KS_NOID = MakeFourCC("noid");

// The priority of the engine bots: they run before everything else.
constexpr float KS_ENGINE_BOT_PRIORITY = 3.4e38f;

class KC_BASE {
public:
    KC_BASE() = default;
    KC_BASE(const KC_BASE&) = default;
    KC_BASE& operator=(const KC_BASE&) = default;
    // Lists free their objects through a base pointer.
    virtual ~KC_BASE();

    // Handles one message; an id the class does not know returns 0.
    virtual int32_t Message(int32_t id, float a, float b, float c, intptr_t data) = 0;

    std::string name = "nonamed";         // matched by the name filter of KCBotList::Send
    std::string lastName = "nolastname";  // matched by the last-name filter
    uint32_t id = KS_NOID;                // matched by the id filter
    float priority = 0.0f;                // order in a KCBotList: higher first
    uint8_t updateGroup = 1;              // compared with the list's update filter
    uint8_t drawGroup = 1;                // compared with the list's draw filter
};

}  // namespace KSM
