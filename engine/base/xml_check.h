// The check every loader of a required XML file makes right after taking the
// document from the repository: a missing document ends the program.
#pragma once

#include <string>

namespace pugi {
class xml_document;
}

namespace KSM {

// Shows a fatal message (caption, text) without blocking; the platform layer
// installs its message box here. Without a hook both go to stderr.
using KCFatalMessageHook = void (*)(const std::string& caption, const std::string& text);
void SetFatalMessageHook(KCFatalMessageHook hook);
KCFatalMessageHook GetFatalMessageHook();

// Does nothing when the document exists; otherwise shows the load error for
// the file and ends the process with exit code -1. Safe from any thread.
void checkXmlLoad(const pugi::xml_document* document, const std::string& fileName);

// The texts of that message.
std::string XmlLoadErrorCaption(const std::string& fileName);
std::string XmlLoadErrorText(const std::string& fileName);

}  // namespace KSM
