// The events of a calculation as the classic run shows them: every line to
// the byte, and which of the console and the iteration log it reaches.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "io/render.hpp"

namespace {

using namespace talwen;

// Checks that the classic renderer turns each calculation event into exact text and sends it to
// the console, the iteration log, or both. Each Case runs twice, with iteration logging on and
// off, on a fresh report::CaptureText, and the flag chooses which expected log flag applies. A
// second test stores events in an EventLog and checks that replaying them gives the same text as
// emitting them one by one. stoppedBy builds an Outcome holding only a status, for the Stopped
// events.
Outcome stoppedBy(Status s) {
    Outcome o;
    o.status = s;
    return o;
}

// One event and where its text must go: the "row" case reaches the log only when iterations are
// logged, while "singular" and "completed" reach only the console.
struct Case {
    const char* name;
    Event event;
    std::string text;
    bool console;
    bool logWhenIterationsLogged;
    bool logOtherwise;
};

// Lets gtest name a failing Case by its name alone, not by dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Rendering : public ::testing::TestWithParam<Case> {};

// An empty string is expected wherever the event must not reach that destination, so any stray
// text fails the check.
TEST_P(Rendering, ExactTextAndDestination) {
    const Case& c = GetParam();
    for (const bool logIterations : {true, false}) {
        report::CaptureText text;
        report::ClassicRenderer renderer(text, logIterations);
        renderer.emit(c.event);
        EXPECT_EQ(text.consoleText, c.console ? c.text : "");
        const bool toLog = logIterations ? c.logWhenIterationsLogged : c.logOtherwise;
        EXPECT_EQ(text.logText, toLog ? c.text : "");
    }
}

// The lambda names each instance after Case::name, so the names must be unique and valid in a test
// name.
INSTANTIATE_TEST_SUITE_P(
    Events, Rendering,
    ::testing::Values(
        Case{"map", IterationMapStarted{}, "\n          MAPKA ITERACJI\n\n", true, true, true},
        Case{"row", IterationRow{0.6609123, 306.7, 270.04, -1.234e2, 5.0e3, 12},
             "  EPS=0.6609 GAM=306.7 FI=270.0 WX=-.123E+03 WY=0.500E+04 ISO=  12\n", true, true, false},
        Case{"floor", FilmFloorReached{2, 31}, "     UWAGA H(I).LT.HGR\n", true, true, false},
        Case{"sweepLimit", SweepLimitReached{1, 2}, "          UWAGA-IP=IMAX - PROCEDURA SOR, IOMEG=2\n", true,
             true, true},
        Case{"insideBush", Stopped{stoppedBy(Status::StartInsideBush)},
             "\n  OBLICZENIA PRZERWANO-ZLE DOBRANE POCZATKOWE WARTOSCI EPS I GAM\n"
             "  CZOP WCHODZI W MATERIAL PANWI\n\n",
             true, true, true},
        Case{"noEquilibrium", Stopped{stoppedBy(Status::EquilibriumNotFound)},
             "\n\n                    OBLICZENIA PRZERWANO ISO>ISOM \n\n", true, true, true},
        Case{"staticSolver", Stopped{stoppedBy(Status::StaticSolverLimit)},
             "\n          IP=IMAX  -  PROCEDURA  SOR  \n"
             "     OBLICZENIA PRZERWANO -ZWIEKSZ DOKLADNOSC PODZIALU SIATKI\n",
             true, true, true},
        Case{"perturbationSolver", Stopped{stoppedBy(Status::PerturbationSolverLimit)},
             "\n\n                              UWAGA-IP=IMAX  -  PROCEDURA SOR1 \n\n\n", true, true, true},
        Case{"singular", SingularSystemMet{}, "          BLAD UM.EQ.0.0 \n\n\n", true, false, false},
        Case{"completed", CalculationCompleted{},
             "\n\n          *****   OBLICZENIA ZAKONCZONO POPRAWNIE     *****\n", true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Renderer a gets the stored events directly and b gets them through replay, so matching text
// shows that replay keeps their order and content.
TEST(Rendering, RecordedEventsReplayInOrder) {
    EventLog recorded;
    recorded.emit(IterationMapStarted{});
    recorded.emit(SweepLimitReached{1, 0});
    recorded.emit(CalculationCompleted{});
    report::CaptureText direct, replayed;
    report::ClassicRenderer a(direct, true), b(replayed, true);
    for (const Event& e : recorded.events) a.emit(e);
    recorded.replay(b);
    EXPECT_EQ(replayed.consoleText, direct.consoleText);
    EXPECT_EQ(replayed.logText, direct.logText);
}

}  // namespace
