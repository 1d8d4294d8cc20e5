// artkit: what every art tool's main needs.
#pragma once

#include <string>

namespace art {

// The one argument of a tool, the Resources folder; prints the usage and
// exits when it is not given.
std::string ResourcesFolder(int argc, char** argv, const char* tool);
// Makes the folders of a path; exits with a message when it cannot.
void MakeFolders(const std::string& dir);
// Writes a text file; exits with a message when it cannot.
void WriteTextOrDie(const std::string& path, const std::string& text);

}  // namespace art
