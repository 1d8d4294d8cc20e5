/*
 * Holds engine-wide globals; ReportError stores the text first so that OnError's function can read
 * it.
 */
#include "globals.h"

#include "callback.h"

namespace KSM {

std::string gLastError = "Created with Kestrum2";
float gFrameTime = 0.0f;
KCPropertyMap* gCommandLine = nullptr;

void ReportError(const std::string& text) {
    gLastError = text;
    KCCallback::Invoke(OnError, 0);
}

}  // namespace KSM
