// How a calculation stops on a request from outside (an interrupt) and on
// numbers that are not finite: an outcome of its own, never a completed run.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <variant>

#include "analysis/diad.hpp"
#include "analysis/operating_point.hpp"
#include "model/cancel.hpp"
#include "model/events.hpp"
#include "model/work_arrays.hpp"
#include "support/bearings.hpp"

namespace {

using namespace talwen;

DataSet bearing() { return talwen::testing::plainBearing(); }

template <class E>
int count(const EventLog& log) {
    int n = 0;
    for (const Event& e : log.events) n += std::holds_alternative<E>(e) ? 1 : 0;
    return n;
}

// Asks to stop after the first evaluation, as the signal handler would.
class StopAfterFirstRow final : public EventSink {
public:
    explicit StopAfterFirstRow(std::atomic<bool>& flag) : flag_(flag) {}
    void emit(const Event& e) override {
        log.emit(e);
        if (std::holds_alternative<IterationRow>(e)) flag_ = true;
    }
    EventLog log;

private:
    std::atomic<bool>& flag_;
};

// The token of a calculation, on one thread or with its wedges on several
// (worthUpdates 0: the wedge threads start at once).
analysis::ExecutionContext watchedBy(const std::atomic<bool>& flag, unsigned threads = 1) {
    analysis::ExecutionContext exec;
    exec.threads = threads;
    exec.worthUpdates = 0;
    exec.cancel = CancelToken{&flag};
    return exec;
}

TEST(Cancel, ARequestStopsTheCalculationWithinOneSweepAsInterrupted) {
    std::atomic<bool> flag{false};
    StopAfterFirstRow events(flag);
    const OperatingPoint op = analysis::computeOperatingPoint(bearing(), events, watchedBy(flag));
    EXPECT_EQ(op.outcome.status, Status::Interrupted);
    EXPECT_EQ(op.outcome.wedge, 1);  // the first solver sweep of the next evaluation
    EXPECT_EQ(count<IterationRow>(events.log), 1);
    EXPECT_EQ(count<CalculationCompleted>(events.log), 0);
    EXPECT_FALSE(cancelRequested());  // the token belonged to that calculation only

    // without a request the same calculation completes with the same numbers
    std::atomic<bool> never{false};
    NullEvents quiet;
    const OperatingPoint free = analysis::computeOperatingPoint(bearing(), quiet);
    const OperatingPoint watched = analysis::computeOperatingPoint(bearing(), quiet, watchedBy(never));
    ASSERT_TRUE(free.outcome.completed());
    EXPECT_EQ(watched.results.eps, free.results.eps);
    EXPECT_EQ(watched.results.stiffness, free.results.stiffness);
    EXPECT_EQ(watched.nodeUpdates, free.nodeUpdates);
}

TEST(Cancel, TheTokenOfOneThreadDoesNotStopAnother) {
    std::atomic<bool> flag{true};
    OperatingPoint other;
    std::thread t([&] {
        NullEvents quiet;
        other = analysis::computeOperatingPoint(bearing(), quiet);
    });
    const CancelScope scope(CancelToken{&flag});
    EXPECT_TRUE(cancelRequested());
    t.join();
    EXPECT_TRUE(other.outcome.completed());
}

TEST(NonFinite, AFilmForceThatIsNotFiniteEndsTheSearchAtThatEvaluation) {
    DataSet ds = bearing();
    Derived d = derive(ds);
    d.supply.grooveForceX = std::numeric_limits<double>::infinity();
    WorkArrays wa(d.grid);
    EventLog log;
    const analysis::Equilibrium eq = analysis::DIAD(d, wa, log);
    EXPECT_EQ(eq.outcome.status, Status::NonFiniteFilmForce);
    EXPECT_EQ(eq.outcome.iterations, 1);
    EXPECT_EQ(count<IterationRow>(log), 1);  // the row with the value is shown first
    EXPECT_EQ(count<Stopped>(log), 1);
    EXPECT_EQ(count<CalculationCompleted>(log), 0);
    EXPECT_EQ(reason(eq.outcome), "the film force of evaluation 1 is not finite; check the magnitudes and units of "
                                  "the data set (metres / rpm / Pa*s)");
}

TEST(NonFinite, ACompletedCalculationEmitsItsCompletionOnce) {
    EventLog log;
    const OperatingPoint op = analysis::computeOperatingPoint(bearing(), log);
    ASSERT_TRUE(op.outcome.completed());
    EXPECT_EQ(count<CalculationCompleted>(log), 1);
    EXPECT_TRUE(std::holds_alternative<CalculationCompleted>(log.events.back()));
    Outcome o;
    o.status = Status::NonFiniteResult;
    o.quantity = "C12";
    EXPECT_EQ(reason(o), "the result C12 is not finite; check the magnitudes and units of the data set "
                         "(metres / rpm / Pa*s)");
}

// The wedges solved side by side on other threads look at the same token.
TEST(Cancel, ARequestReachesTheWedgeThreads) {
    std::atomic<bool> flag{false};
    StopAfterFirstRow events(flag);
    const OperatingPoint op = analysis::computeOperatingPoint(bearing(), events, watchedBy(flag, 4));
    EXPECT_EQ(op.outcome.status, Status::Interrupted);
    EXPECT_EQ(count<IterationRow>(events.log), 1);
    EXPECT_EQ(count<CalculationCompleted>(events.log), 0);
}

}  // namespace
