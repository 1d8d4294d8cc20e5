#pragma once
// Engine globals that every layer may read.

#include <string>

namespace KSM {

class KCPropertyMap;

// Text of the last engine error; "Created with Kestrum2" until the first one.
extern std::string gLastError;
// Seconds of the last frame, written by the global frame timer.
extern float gFrameTime;
// The command line as keys and values; made by main.
extern KCPropertyMap* gCommandLine;

// Sets gLastError to the text, then invokes OnError.
void ReportError(const std::string& text);

}  // namespace KSM
