/*
 * Defines the callback slots and how records are made and called: Create returns a heap record, or
 * null on failure, and Invoke turns a missing record or function into a status code, so callers
 * can pass a slot unchecked.
 */
#include "callback.h"

#include <new>

#include "status.h"

namespace KSM {

KCCallback* OnEntry = nullptr;
KCCallback* OnInit = nullptr;
KCCallback* OnUpdate = nullptr;
KCCallback* OnRender = nullptr;
KCCallback* OnPress = nullptr;
KCCallback* OnRelease = nullptr;
KCCallback* OnPointerMove = nullptr;
KCCallback* OnClose = nullptr;
KCCallback* OnActivate = nullptr;
KCCallback* OnDeactivate = nullptr;
KCCallback* OnShutdown = nullptr;
KCCallback* OnError = nullptr;
KCCallback* OnDeviceReset = nullptr;
KCCallback* OnRunStarted = nullptr;
KCCallback* OnReleaseResource = nullptr;
KCCallback* OnExternalFrame = nullptr;

KCCallback* KCCallback::Create(KCCallbackFunc function, const char* name, uintptr_t user) {
    KCCallback* record = new (std::nothrow) KCCallback;
    if (!record) return nullptr;
    record->function = function;
    record->user = user;
    // Copying the name may allocate and throw; the half-built record is then freed, so this
    // failure also reaches the caller as null.
    try {
        if (name) record->name = name;
    } catch (const std::bad_alloc&) {
        delete record;
        return nullptr;
    }
    return record;
}

int32_t KCCallback::Invoke(const KCCallback* record, uintptr_t argument) {
    if (!record) return KS_NO_RECORD;
    if (!record->function) return KS_NOTHING;
    return record->function(argument != 0 ? argument : record->user);
}

}  // namespace KSM
