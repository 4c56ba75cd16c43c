// What keeps a run safe from the outside: the interrupt flag that SIGINT and
// SIGTERM set (the calculation stops within one solver sweep and the data
// set is not touched; main puts its token into the execution context), and
// the hooks through which the end-to-end tests pause a run or make a step
// fail. The memory budget is part of the execution context
// (analysis/execution.hpp).
#pragma once

#include <cstdint>
#include <string_view>

#include <variant>

#include "model/cancel.hpp"
#include "model/events.hpp"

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

// ------------------------------------------------------------ test hooks --
//
// TALWEN_TEST_PAUSE=POINT:FILE makes the run create FILE when it reaches
// POINT ("evaluation": after the first evaluation of the film force of the
// classic run, `run` and Python compute; "stamp": after the reports, before
// the trailer is written; "sweep-point": after the first point of a sweep or
// study; "thermal-point": after the first calculation of `thermal`) and wait
// until FILE is removed or `cancel` is requested (at most 60 s). TALWEN_TEST_FAULT=stamp-write|stamp-rename
// makes writing or renaming the temporary file of the trailer fail;
// TALWEN_TEST_FAULT=internal makes the setup fail as a fault of the program
// would (a std::exception that is no refusal of the input). Both are
// read only when set; they change nothing else.

void testPause(std::string_view point, CancelToken cancel = interruptToken());

// Passes every event on to `to`, pausing at "evaluation" after the first row
// of the iteration log.
class PauseAfterFirstEvaluation final : public EventSink {
public:
    PauseAfterFirstEvaluation(EventSink& to, CancelToken cancel) : to_(to), cancel_(cancel) {}
    void emit(const Event& e) override {
        to_.emit(e);
        if (std::holds_alternative<IterationRow>(e) && !paused_) {
            paused_ = true;
            testPause("evaluation", cancel_);
        }
    }

private:
    EventSink& to_;
    CancelToken cancel_;
    bool paused_ = false;
};
bool testFault(std::string_view step);

}  // namespace talwen::safety
