// What keeps a run safe from the outside: the interrupt flag that SIGINT and
// SIGTERM set (the calculation stops within one solver sweep and the data
// set is not touched), the memory budget of the grid arrays, and the hooks
// through which the end-to-end tests pause a run or make a step fail.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/cancel.hpp"

namespace talwen::safety {

// ------------------------------------------------------------ interrupts --

// SIGINT and SIGTERM set the interrupt flag; a second one ends the process
// at once (the default action). SIGXFSZ is ignored: a write beyond the
// file-size limit fails (EFBIG) and is reported like any failed write.
void installInterruptHandlers();

// The flag as a token for the calculation.
CancelToken interruptToken();

// Whether an interrupt was received, and which signal (0: none).
bool interrupted();
int interruptSignal();

// Sets the flag as the signal `signal` would (tests, and the handler).
void requestInterrupt(int signal);

// The exit status of a run that stopped on an interrupt: 128 + the signal
// (130 for SIGINT, 143 for SIGTERM).
int interruptedExitStatus();

// "SIGINT", "SIGTERM" or "signal N".
const char* interruptName();

// ---------------------------------------------------------------- memory --

// The budget of the grid arrays of one calculation, in bytes: 4 GiB unless
// set (--memory-limit, TALWEN_MEMORY_LIMIT).
inline constexpr std::uint64_t kDefaultMemoryLimit = std::uint64_t{4} << 30;
std::uint64_t memoryLimit();
void setMemoryLimit(std::uint64_t bytes);

// ------------------------------------------------------------ test hooks --
//
// TALWEN_TEST_PAUSE=POINT:FILE makes the run create FILE when it reaches
// POINT ("evaluation": after the first evaluation of the film force;
// "stamp": after the reports, before the trailer is written; "sweep-point":
// after the first point of a sweep) and wait until FILE is removed or an
// interrupt arrives (at most 60 s). TALWEN_TEST_FAULT=stamp-write|stamp-rename
// makes writing or renaming the temporary file of the trailer fail. Both are
// read only when set; they change nothing else.

void testPause(std::string_view point);
bool testFault(std::string_view step);

}  // namespace talwen::safety
