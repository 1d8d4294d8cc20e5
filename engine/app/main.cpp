// The program's entry: the command line goes into gCommandLine, then the
// game's entry callback runs and its result is the exit status.

#include "engine/app/command_line.h"

int main(int argc, char** argv) { return KSM::RunMain(argc, argv); }
