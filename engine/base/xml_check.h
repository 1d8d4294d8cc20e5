// The check every loader of a required XML file makes right after taking the
// document from the repository: a missing document ends the program.
#pragma once

#include <string>

#include "fatal_exit.h"

namespace pugi {
class xml_document;
}

namespace KSM {

// Does nothing when the document exists; otherwise shows the load error for
// the file and ends the process with exit code -1. From another thread the
// main thread shows the message and ends the process (FatalExit).
void checkXmlLoad(const pugi::xml_document* document, const std::string& fileName);

// The texts of that message.
std::string XmlLoadErrorCaption(const std::string& fileName);
std::string XmlLoadErrorText(const std::string& fileName);

}  // namespace KSM
