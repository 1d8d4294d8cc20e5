#pragma once
// Status and exit codes shared by every subsystem.

#include <cstdint>

namespace KSM {

constexpr int32_t KS_SUCCESS = 1;
// Nothing done: record without function, frame could not begin, update step finished.
constexpr int32_t KS_NOTHING = 0;
// Failure: file missing, device lost, wrong state.
constexpr int32_t KS_FAILURE = -1;
// No callback record; a file could not be opened.
constexpr int32_t KS_NO_RECORD = -108;
// A read failed; input consumed (stop passing it on); a frame was asked for
// while the application is not running.
constexpr int32_t KS_STOP = -109;
// The render device was reset (skip the frame); a group was mounted again with
// the same number of files.
constexpr int32_t KS_RESET = -110;
// A stream or an initialisation failed.
constexpr int32_t KS_INIT_FAILED = -112;
// Finished: the owner removes the object; the exit code of a stopped thread.
constexpr int32_t KS_FINISHED = -113;

// Exit codes of the process (Linux keeps only the low 8 bits of them).
constexpr int32_t KS_EXIT_NORMAL = 100500;
constexpr int32_t KS_EXIT_XML_FAILED = -1;
constexpr int32_t KS_EXIT_CLOSED = -100500;

// The exit code a thread reports while it still runs.
constexpr uint32_t KS_THREAD_STILL_ACTIVE = 259;

}  // namespace KSM
