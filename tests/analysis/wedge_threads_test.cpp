// The wedges of an operating point solved side by side: every thread count
// must give the same bits, the same events in the same order, and the same
// first stop as the wedge-by-wedge calculation.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "analysis/operating_point.hpp"
#include "analysis/task_pool.hpp"
#include "analysis/wedge_solves.hpp"
#include "io/reader.hpp"
#include "io/text.hpp"
#include "model/work_arrays.hpp"
#include "support/bearings.hpp"
#include "support/small_bands.hpp"

namespace {

using namespace talwen;
using analysis::ExecutionContext;

// Four wedges of very different size (8, 16, 40 and 40 intervals), so that
// side by side they finish in another order than they start.
DataSet fourWedges() {
    DataSet d = talwen::testing::plainBearing();
    d.WZ = 20000;
    d.LKL = 4;
    d.FIPW = {0, 5, 95, 185, 275};
    d.FIKW = {0, 85, 175, 265, 355};
    d.NPFI = {0, 8, 16, 40, 40};
    d.NPZ = 8;
    d.TOL = 1e-6;
    d.IDRUK = 1;
    return d;
}

// Every field of an event, floats in hexadecimal: equal texts, equal bits.
std::string describe(const Event& e) {
    char buf[200];
    if (const auto* r = std::get_if<IterationRow>(&e)) {
        std::snprintf(buf, sizeof buf, "row %a %a %a %a %a %d", r->eps, r->gamDeg, r->fiDeg, r->forceX, r->forceY,
                      r->ISO);
    } else if (const auto* f = std::get_if<FilmFloorReached>(&e)) {
        std::snprintf(buf, sizeof buf, "floor wedge %d line %d", f->wedge, f->line);
    } else if (const auto* s = std::get_if<SweepLimitReached>(&e)) {
        std::snprintf(buf, sizeof buf, "sweep limit wedge %d IOMEG %d", s->wedge, s->IOMEG);
    } else if (const auto* st = std::get_if<Stopped>(&e)) {
        const Outcome& o = st->outcome;
        std::snprintf(buf, sizeof buf, "stopped %d wedge %d line %d sweeps %d retries %d iterations %d",
                      static_cast<int>(o.status), o.wedge, o.line, o.sweeps, o.retries, o.iterations);
    } else {
        std::snprintf(buf, sizeof buf, "event %zu", e.index());
    }
    return buf;
}

std::vector<std::string> describeAll(const EventLog& log) {
    std::vector<std::string> out;
    for (const Event& e : log.events) out.push_back(describe(e));
    return out;
}

struct Computed {
    OperatingPoint op;
    std::vector<std::string> events;
};

// `worthUpdates`: the static node updates after which the threads start (0:
// from the first evaluation).
Computed compute(const DataSet& d, unsigned threads, long long worthUpdates = 0) {
    EventLog log;
    Computed r;
    r.op = analysis::computeOperatingPoint(d, log, ExecutionContext{threads, worthUpdates});
    r.events = describeAll(log);
    return r;
}

// Bitwise equality of everything an operating point holds that a report or
// a table shows.
void expectSameBits(const OperatingPoint& a, const OperatingPoint& b) {
    EXPECT_EQ(a.outcome.status, b.outcome.status);
    EXPECT_EQ(a.outcome.wedge, b.outcome.wedge);
    EXPECT_EQ(a.outcome.line, b.outcome.line);
    EXPECT_EQ(a.outcome.sweeps, b.outcome.sweeps);
    EXPECT_EQ(a.outcome.retries, b.outcome.retries);
    EXPECT_EQ(a.outcome.iterations, b.outcome.iterations);
    EXPECT_EQ(a.evaluations, b.evaluations);
    EXPECT_EQ(a.nodeUpdates, b.nodeUpdates);
    EXPECT_EQ(a.floorInFinalFilm, b.floorInFinalFilm);
    EXPECT_EQ(std::memcmp(&a.film, &b.film, sizeof a.film), 0) << "film sums differ";
    EXPECT_EQ(std::memcmp(&a.results, &b.results, sizeof a.results), 0) << "reported results differ";
    EXPECT_EQ(a.dynamics.OMOGR, b.dynamics.OMOGR);
    ASSERT_EQ(a.wedges.size(), b.wedges.size());
    for (std::size_t n = 0; n < a.wedges.size(); ++n) {
        EXPECT_EQ(a.wedges[n].pressure.values(), b.wedges[n].pressure.values()) << "wedge " << n + 1;
        EXPECT_EQ(a.wedges[n].film.values(), b.wedges[n].film.values()) << "wedge " << n + 1;
    }
}

struct Case {
    const char* name;
    DataSet data;
    Status status;  // of the wedge-by-wedge calculation
    int wedge;      // where it stops (0: completes)
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> cases() {
    std::vector<Case> out;
    out.push_back({"completes", fourWedges(), Status::Completed, 0});

    // Wedges 3 and 4 both meet the sweep limit at every relaxation factor;
    // only wedge 3's warnings and stop may show.
    DataSet sweepLimit = fourWedges();
    sweepLimit.IMAX = 100;
    out.push_back({"staticSolverStopsInWedge3", sweepLimit, Status::StaticSolverLimit, 3});

    // The bores of wedges 3 and 4 are moved so far that the journal starts
    // inside both.
    DataSet inside = fourWedges();
    inside.XSW = {0, 0, 0, 0.7, -0.5};
    inside.YSW = {0, 0, 0, 0.5, 0.3};
    out.push_back({"startInsideWedge3", inside, Status::StartInsideBush, 3});

    // A floor of 0.1 CR raises the film in the later evaluations.
    DataSet floor = fourWedges();
    floor.HGRW = 1e-5;
    out.push_back({"filmFloor", floor, Status::Completed, 0});
    return out;
}

class WedgeThreads : public ::testing::TestWithParam<Case> {};

TEST_P(WedgeThreads, EveryThreadCountGivesTheWedgeByWedgeResult) {
    // threads beyond one a solution join the dearest as crews, even here
    const talwen::testing::SmallBands smallBands;
    const Case& c = GetParam();
    const Computed serial = compute(c.data, 1);
    ASSERT_EQ(serial.op.outcome.status, c.status) << reason(serial.op.outcome);
    EXPECT_EQ(serial.op.outcome.wedge, c.wedge);
    for (const unsigned threads : {2u, 3u, 4u, 8u, 17u}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const Computed side = compute(c.data, threads);
        expectSameBits(serial.op, side.op);
        EXPECT_EQ(serial.events, side.events);
    }
    // threads that start in the middle of the equilibrium search
    const Computed late = compute(c.data, 4, serial.op.nodeUpdates / 3);
    expectSameBits(serial.op, late.op);
    EXPECT_EQ(serial.events, late.events);
}

INSTANTIATE_TEST_SUITE_P(FourWedges, WedgeThreads, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WedgeThreads, TheStopFixturesReachWhatTheyAreFor) {
    // Events of a wedge after the one that stopped never show.
    const Computed limit = compute(cases()[1].data, 8);
    for (const std::string& e : limit.events) EXPECT_EQ(e.find("wedge 4"), std::string::npos) << e;
    EXPECT_EQ(limit.events.back().substr(0, 7), "stopped");
    // The film floor case does reach the floor.
    const Computed floor = compute(cases()[3].data, 8);
    EXPECT_TRUE(floor.op.floorInFinalFilm);
    bool floorEvent = false;
    for (const std::string& e : floor.events) floorEvent = floorEvent || e.rfind("floor", 0) == 0;
    EXPECT_TRUE(floorEvent);
}

using talwen::testing::referenceData;

// On four threads, and on twenty with every spare thread in a crew that cuts
// its wedge into bands however small.
TEST(WedgeThreads, ReferenceDataSetsGiveTheSameBitsOnFourAndTwentyThreads) {
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TALWEN_TEST_DATA) / "reference")) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const DataSet d = referenceData(name);
        const Computed serial = compute(d, 1);
        const Computed side = compute(d, 4);
        expectSameBits(serial.op, side.op);
        EXPECT_EQ(serial.events, side.events);
        const talwen::testing::SmallBands smallBands;
        const Computed crews = compute(d, 20);
        expectSameBits(serial.op, crews.op);
        EXPECT_EQ(serial.events, crews.events);
    }
}

// A perturbed solution that meets its sweep limit in wedge 3 while wedge 4's
// does too: the stop of wedge 3 wins, with the node updates made up to it.
TEST(WedgeThreads, FirstPerturbationStopInWedgeOrderWins) {
    DataSet d = fourWedges();
    d.WZ = 0;  // one evaluation at the start position
    const Derived converged = derive(d);
    Derived tight = converged;
    tight.limits.sweepLimit = 120;

    std::vector<analysis::PerturbedWedge> results[2];
    for (const unsigned threads : {1u, 8u}) {
        WorkArrays wa(converged.grid);
        analysis::WedgeSolves statics(converged, wa, ExecutionContext{threads, 0});
        for (const auto& w : statics.evaluate(converged.startEps, converged.startGam, true))
            ASSERT_TRUE(w.outcome.completed());
        analysis::WedgeSolves perturbed(tight, wa, ExecutionContext{threads, 0});
        results[threads == 1 ? 0 : 1] = perturbed.perturb();
    }
    const auto& serial = results[0];
    const auto& side = results[1];
    std::size_t firstStop = serial.size();
    for (std::size_t n = 0; n < serial.size() && firstStop == serial.size(); ++n)
        if (!serial[n].outcome.completed()) firstStop = n;
    ASSERT_EQ(firstStop, 2u) << "the fixture should stop in wedge 3";
    EXPECT_EQ(serial[2].outcome.status, Status::PerturbationSolverLimit);
    for (std::size_t n = 0; n <= firstStop; ++n) {
        EXPECT_EQ(side[n].outcome.status, serial[n].outcome.status);
        EXPECT_EQ(side[n].outcome.wedge, serial[n].outcome.wedge);
        EXPECT_EQ(side[n].outcome.sweeps, serial[n].outcome.sweeps);
        EXPECT_EQ(side[n].nodeUpdates, serial[n].nodeUpdates);
        EXPECT_EQ(std::memcmp(&side[n].coefficients, &serial[n].coefficients, sizeof serial[n].coefficients), 0);
    }
}

// A calculation of one thread takes the spare threads of a budget (the
// idle threads at the end of a sweep), gives the same bits, and gives the
// threads back when it ends.
TEST(WedgeThreads, BorrowedSpareThreadsGiveTheSameBitsAndGoBack) {
    const DataSet d = fourWedges();
    const Computed serial = compute(d, 1);
    for (const unsigned spare : {1u, 3u, 40u}) {
        SCOPED_TRACE("spare " + std::to_string(spare));
        analysis::ThreadBudget budget;
        budget.give(spare);
        EventLog log;
        const OperatingPoint op = analysis::computeOperatingPoint(d, log, ExecutionContext{1, 0, &budget});
        expectSameBits(serial.op, op);
        EXPECT_EQ(serial.events, describeAll(log));
        EXPECT_EQ(budget.spare(), spare);
    }
}

TEST(ThreadBudget, TakesNoMoreThanIsSpareOrAsked) {
    analysis::ThreadBudget budget;
    EXPECT_EQ(budget.take(3), 0u);
    budget.give(5);
    EXPECT_EQ(budget.take(3), 3u);
    EXPECT_EQ(budget.take(3), 2u);
    EXPECT_EQ(budget.spare(), 0u);
}

TEST(TaskPool, RunsEveryTaskOnceOnADistinctWorkerRoundAfterRound) {
    for (const unsigned threads : {1u, 2u, 5u}) {
        analysis::TaskPool pool(threads);
        EXPECT_EQ(pool.threads(), threads);
        for (const std::size_t count : {0u, 1u, 3u, 7u, 64u}) {
            std::vector<std::atomic<int>> runs(count);
            std::vector<std::atomic<int>> busy(threads);
            std::atomic<bool> overlap{false};
            std::atomic<bool> badWorker{false};
            pool.run(count, [&](std::size_t i, unsigned worker) {
                if (worker >= threads) {
                    badWorker = true;
                    return;
                }
                if (busy[worker].fetch_add(1) != 0) overlap = true;
                ++runs[i];
                busy[worker].fetch_sub(1);
            });
            for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << "task " << i;
            EXPECT_FALSE(overlap.load());
            EXPECT_FALSE(badWorker.load());
        }
    }
}

TEST(TaskPool, RethrowsTheFirstFailureAndStaysUsable) {
    analysis::TaskPool pool(4);
    std::atomic<int> ran{0};
    EXPECT_THROW(pool.run(16,
                          [&](std::size_t i, unsigned) {
                              ++ran;
                              if (i == 5) throw std::runtime_error("task 5");
                          }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 16);  // the other tasks still ran
    ran = 0;
    pool.run(8, [&](std::size_t, unsigned) { ++ran; });
    EXPECT_EQ(ran.load(), 8);
}

}  // namespace
