#pragma once
// Callback records through which the engine calls the game, and the slots
// that hold them.

#include <cstdint>
#include <string>

namespace KSM {

// A callback takes one pointer-size argument (an input code, a resource
// handle, ...) and returns a status code.
using KCCallbackFunc = int32_t (*)(uintptr_t argument);

class KCCallback {
public:
    uintptr_t user = 0;                 // handed to the function when the caller passes 0
    std::string name;                   // a label only, never used for dispatch
    KCCallbackFunc function = nullptr;  // may be null

    // A new record owned by the caller (free it with delete). A null name
    // gives an empty name. Null when memory runs out.
    static KCCallback* Create(KCCallbackFunc function, const char* name = nullptr,
                              uintptr_t user = 0);

    // -108 for a null record, 0 when the record has no function, otherwise the
    // function's result; an argument of 0 is replaced by the record's user value.
    static int32_t Invoke(const KCCallback* record, uintptr_t argument);
};

// The sixteen callback slots, all null at start. Invoke them through
// KCCallback::Invoke so that an empty slot is harmless.
extern KCCallback* OnEntry;            // main, once
extern KCCallback* OnInit;             // end of KCApplication::init
extern KCCallback* OnUpdate;           // every update step that passes its cap
extern KCCallback* OnRender;           // every render step whose frame could begin
extern KCCallback* OnPress;            // message pump; argument: input code
extern KCCallback* OnRelease;          // message pump; argument: input code
extern KCCallback* OnPointerMove;      // message pump
extern KCCallback* OnClose;            // close request of the window
extern KCCallback* OnActivate;         // window gained focus
extern KCCallback* OnDeactivate;       // window lost focus
extern KCCallback* OnShutdown;         // KCApplication::run after the loop ended
extern KCCallback* OnError;            // after gLastError was set
extern KCCallback* OnDeviceReset;      // the renderer after a device reset
extern KCCallback* OnRunStarted;       // KCApplication::run, once before the loop
extern KCCallback* OnReleaseResource;  // argument: resource handle
extern KCCallback* OnExternalFrame;    // one pass of an outside-driven loop

}  // namespace KSM
