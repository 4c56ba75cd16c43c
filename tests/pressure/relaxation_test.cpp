// The relaxation kernels against the classic sweep loops: on every code path
// this processor runs, each solve must leave the same bits in the field and
// make the same number of sweeps, on wedges of every shape the wavefront
// treats differently (partial vectors and bands, fewer lines than a vector is
// wide, more lines than rows, more lines than a diagonal holds in registers,
// a wedge inside a larger grid) and with cavitation, frozen nodes, NaN, -0
// and the sweep limit; and the memory a solve allocates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "model/array.hpp"
#include "model/events.hpp"
#include "model/derived.hpp"
#include "pressure/crew.hpp"
#include "pressure/relaxation.hpp"
#include "pressure/relaxation_layout.hpp"
#include "pressure/reynolds.hpp"
#include "support/classic_relaxation.hpp"
#include "support/small_bands.hpp"
#include "support/wedge.hpp"

namespace talwen::pressure::relaxation {
void PrintTo(Path p, std::ostream* os) { *os << name(p); }
}  // namespace talwen::pressure::relaxation

namespace {

using namespace talwen;
using talwen::pressure::relaxation::Path;
namespace relaxation = talwen::pressure::relaxation;

struct WedgeCase {
    const char* name;
    int rowsP;  // rows of the grid holding the wedge
    int IFP, IFK, NZ;
    double omega;
    double TOL;
    int IMAX;
    double wiLow, wiHigh;  // free term range: negative values cavitate
    int nanRow;            // line whose DI is NaN (0: none)
    unsigned seed;
    bool negativeZeros = false;  // the field starts at 0, every third node at -0
    // perturbation: a NaN in the free term at frozen nodes (1), and at a
    // node that is not frozen as well (2)
    int nanFreeTerm = 0;
};

// Columns: name, grid rows, IFP, IFK, NZ, omega, TOL, IMAX, WI range, NaN line, seed.
const WedgeCase kCases[] = {
    {"Tiny3x3", 3, 1, 3, 3, 1.5, 1e-12, 200, 0.0, 0.01, 0, 1},
    {"OneInteriorLine", 6, 1, 6, 2, 1.3, 1e-12, 200, 0.0, 0.01, 0, 2},
    {"NoInteriorRow", 4, 2, 3, 5, 1.5, 1e-9, 50, 0.0, 0.01, 0, 3},
    {"OddRowsEvenLines", 9, 1, 9, 8, 1.6, 1e-10, 500, -0.002, 0.01, 0, 4},
    {"EvenRowsOddLines", 10, 1, 10, 7, 1.6, 1e-10, 500, -0.002, 0.01, 0, 5},
    {"PartialBands", 40, 1, 40, 13, 1.7, 1e-10, 2000, -0.004, 0.01, 0, 6},
    {"FullSize121x41", 121, 1, 121, 41, 1.85, 1e-9, 5000, -0.003, 0.01, 0, 7},
    {"Wide200x5", 200, 1, 200, 5, 1.4, 1e-10, 2000, -0.003, 0.01, 0, 8},
    {"Tall6x80", 6, 1, 6, 80, 1.8, 1e-10, 5000, -0.003, 0.01, 0, 9},
    {"Tall20x60", 20, 1, 20, 60, 1.8, 1e-10, 5000, -0.003, 0.01, 0, 10},
    {"WedgeInsideGrid", 50, 12, 38, 9, 1.6, 1e-10, 2000, -0.003, 0.01, 0, 11},
    {"MostlyCavitated", 30, 1, 30, 11, 1.6, 1e-10, 2000, -0.02, 0.004, 0, 12},
    {"NaNCoefficient", 25, 1, 25, 9, 1.6, 1e-10, 40, -0.003, 0.01, 13, 13},
    {"SweepLimitThreeSweeps", 60, 1, 60, 21, 1.8, 1e-14, 4, -0.003, 0.01, 0, 14},
    {"SweepLimitOneSweep", 33, 1, 33, 17, 1.8, 1e-14, 2, -0.003, 0.01, 0, 15},
    {"BandPlusOneRow", 27, 1, 27, 30, 1.7, 1e-10, 3000, -0.003, 0.01, 0, 16},
    {"MoreLinesThanRows30x150", 30, 1, 30, 150, 1.8, 1e-10, 3000, -0.003, 0.01, 0, 17},
    {"SixtyFourInteriorLines", 40, 1, 40, 65, 1.8, 1e-10, 3000, -0.003, 0.01, 0, 18},
    {"SixtyFiveInteriorLines", 40, 1, 40, 66, 1.8, 1e-10, 3000, -0.003, 0.01, 0, 19},
    // a negative factor keeps a -0 where the old value is -0 and the
    // correction +0 (no free term): the classic clip keeps it, a max would not
    {"NegativeZerosKept", 24, 1, 24, 11, -0.4, 1e-12, 30, 0.0, 0.0, 0, 20, true},
    {"NegativeZerosRelaxed", 24, 1, 24, 11, 1.6, 1e-10, 2000, -0.02, 0.004, 0, 21, true},
    // wedges whose sweeps overlap (rows >= lines + 2, up to 64 lines): at
    // the least rows, a full last vector, a partial one
    {"RowsTwoMoreThanLines", 14, 1, 14, 11, 1.7, 1e-10, 2000, -0.003, 0.01, 0, 24},
    {"SixtyFourLinesOverlapping", 90, 1, 90, 65, 1.85, 1e-9, 5000, -0.003, 0.01, 0, 25},
    {"FiftyNineLinesOverlapping", 80, 1, 80, 60, 1.85, 1e-9, 5000, -0.003, 0.01, 0, 26},
    {"NaNFreeTermWhereFrozen", 30, 1, 30, 11, 1.6, 1e-10, 2000, -0.02, 0.004, 0, 22, false, 1},
    {"NaNFreeTermWhereLive", 30, 1, 30, 11, 1.6, 1e-10, 60, -0.02, 0.004, 0, 23, false, 2},
};

void PrintTo(const WedgeCase& c, std::ostream* os) { *os << c.name; }

// Free terms falling along the wedge, so that its far end cavitates as behind
// a film's narrowest gap. Coefficients shaped like the discretised Reynolds equation: with
// s = (DFI/DZ)^2 and A0 = -2 (s + 1), DI = (t + 1) / A0, EI = (1 - t) / A0,
// F1I = s / A0 (diagonally dominant for |t| < 1).
struct GridWedge {
    WedgeCase c;
    Array1 DI, EI, F1I, WI;
    Array2 P;

    explicit GridWedge(const WedgeCase& wc)
        : c(wc), DI(wc.rowsP), EI(wc.rowsP), F1I(wc.rowsP), WI(wc.rowsP), P(wc.rowsP, wc.NZ) {
        std::mt19937_64 rng(wc.seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const double s = 0.2 + 2.8 * unit(rng);
        const double A0 = -2.0 * (s + 1.0);
        for (int k = 1; k <= wc.rowsP; ++k) {
            const double t = unit(rng) - 0.5;
            DI(k) = (t + 1.0) / A0;
            EI(k) = (1.0 - t) / A0;
            F1I(k) = s / A0;
            // high towards the first line, low (cavitating) towards the last
            const double x = wc.rowsP > 1 ? (k - 1.0) / (wc.rowsP - 1.0) : 0.0;
            WI(k) = wc.wiLow + (wc.wiHigh - wc.wiLow) * (0.45 + 0.45 * std::cos(3.14159 * x)) +
                    0.1 * (wc.wiHigh - wc.wiLow) * unit(rng);
        }
        if (wc.nanRow > 0) DI(wc.nanRow) = std::numeric_limits<double>::quiet_NaN();
        // every node random, so that values outside the wedge must stay put
        for (int j = 1; j <= wc.NZ; ++j)
            for (int k = 1; k <= wc.rowsP; ++k) P(k, j) = 0.02 * unit(rng);
        if (wc.negativeZeros)
            for (int j = 1; j <= wc.NZ; ++j)
                for (int k = 1; k <= wc.rowsP; ++k) P(k, j) = (k + 2 * j) % 3 == 0 ? -0.0 : 0.0;
    }
};

bool sameBits(const Array2& a, const Array2& b) {
    return a.values().size() == b.values().size() &&
           std::memcmp(a.values().data(), b.values().data(),
                       a.values().size() * sizeof(double)) == 0;
}

std::string firstDifference(const Array2& a, const Array2& b) {
    for (int j = 1; j <= a.cols(); ++j)
        for (int k = 1; k <= a.rows(); ++k)
            if (std::memcmp(&a.values()[(j - 1) * a.rows() + (k - 1)],
                            &b.values()[(j - 1) * b.rows() + (k - 1)], sizeof(double)) != 0)
                return "(" + std::to_string(k) + ", " + std::to_string(j) +
                       "): " + std::to_string(a(k, j)) + " vs " + std::to_string(b(k, j));
    return "none";
}

relaxation::SolveStats solveStatic(GridWedge& w, Path path, pressure::Crew* crew = nullptr) {
    relaxation::StaticProblem p;
    p.DI = &w.DI(1);
    p.EI = &w.EI(1);
    p.F1I = &w.F1I(1);
    p.WI = &w.WI(1);
    p.P = &w.P(1, 1);
    p.ldP = w.P.rows();
    p.IFP = w.c.IFP;
    p.IFK = w.c.IFK;
    p.NZ = w.c.NZ;
    p.omega = w.c.omega;
    p.TOL = w.c.TOL;
    p.IMAX = w.c.IMAX;
    return relaxation::solveStatic(p, path, crew);
}

talwen::testing::ClassicOutcome runClassicStatic(GridWedge& w) {
    Array2 PS(w.c.rowsP, w.c.NZ);
    return talwen::testing::classicStatic(w.DI, w.EI, w.F1I, w.WI, w.c.IFP, w.c.IFK, w.c.NZ, w.c.omega,
                                  w.c.TOL, w.c.IMAX, PS, w.P);
}

class Kernel : public ::testing::TestWithParam<std::tuple<WedgeCase, Path>> {
protected:
    void SetUp() override {
        if (!relaxation::supported(std::get<1>(GetParam())))
            GTEST_SKIP() << "this processor has no " << relaxation::name(std::get<1>(GetParam()));
    }
};

TEST_P(Kernel, StaticSolveMatchesTheClassicSweepBitForBit) {
    const auto& [wc, path] = GetParam();
    GridWedge classic(wc), kernel(wc);
    const auto expected = runClassicStatic(classic);
    const auto got = solveStatic(kernel, path);
    EXPECT_EQ(got.sweeps, expected.sweeps);
    EXPECT_EQ(got.converged, expected.converged);
    EXPECT_TRUE(sameBits(kernel.P, classic.P)) << "first difference " << firstDifference(kernel.P, classic.P);
}

// The perturbation on top of the converged static field of the same wedge
// (its cavitated nodes frozen, a few more frozen by hand), from a random
// start with non-zero edges, in a per-wedge field with spare rows: the
// kernel's field and outcome against the classic loop's.
struct PerturbationRun {
    relaxation::SolveStats got;
    talwen::testing::ClassicOutcome expected;
    Array2 kernel, classic;
};

PerturbationRun solvePerturbationBoth(const WedgeCase& wc, Path path, pressure::Crew* crew = nullptr) {
    GridWedge w(wc);
    runClassicStatic(w);
    const int NFI = wc.IFK - wc.IFP + 1, NZ = wc.NZ, rows = NFI + 3;
    std::mt19937_64 rng(wc.seed + 1000);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int k = wc.IFP + 1; k < wc.IFK; k += 3) w.P(k, 1 + (k % NZ)) = 0.0;
    Array2 R(rows, NZ), start(rows, NZ);
    for (int j = 1; j <= NZ; ++j)
        for (int m = 1; m <= rows; ++m) {
            R(m, j) = 0.01 * unit(rng);
            start(m, j) = 0.01 * unit(rng);
        }

    if (wc.nanFreeTerm > 0) {
        // R(m, j) belongs to the node of row IFK - NFI + m
        const int shift = wc.IFK - NFI;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        bool live = false;
        for (int j = 1; j < NZ; ++j)
            for (int m = 2; m < NFI; ++m) {
                if (w.P(m + shift, j) == 0.0) R(m, j) = nan;
                else if (wc.nanFreeTerm == 2 && !live) R(m, j) = nan, live = true;
            }
    }
    PerturbationRun run{{}, {}, start, start};
    Array2 PS1(rows, NZ);
    run.expected = talwen::testing::classicPerturbation(w.P, w.DI, w.EI, w.F1I, R, NFI, wc.IFK, NZ, wc.omega,
                                                        wc.TOL, wc.IMAX, PS1, run.classic);
    relaxation::PerturbationProblem p;
    p.P = w.P.values().data();
    p.ldP = w.P.rows();
    p.DI = &w.DI(1);
    p.EI = &w.EI(1);
    p.F1I = &w.F1I(1);
    p.R = R.values().data();
    p.ldR = R.rows();
    p.PS = &run.kernel(1, 1);
    p.ldPS = run.kernel.rows();
    p.NFI = NFI;
    p.IFK = wc.IFK;
    p.NZ = NZ;
    p.omega = wc.omega;
    p.TOL = wc.TOL;
    p.IMAX = wc.IMAX;
    run.got = relaxation::solvePerturbation(p, path, crew);
    return run;
}

TEST_P(Kernel, PerturbationSolveMatchesTheClassicSweepBitForBit) {
    const auto& [wc, path] = GetParam();
    const PerturbationRun r = solvePerturbationBoth(wc, path);
    EXPECT_EQ(r.got.sweeps, r.expected.sweeps);
    EXPECT_EQ(r.got.converged, r.expected.converged);
    EXPECT_TRUE(sameBits(r.kernel, r.classic)) << "first difference " << firstDifference(r.kernel, r.classic);
    if (wc.nanFreeTerm == 2) {
        // the NaN of the live node spreads, so that a kernel that froze it fails
        bool spread = false;
        for (double v : r.classic.values()) spread |= std::isnan(v);
        EXPECT_TRUE(spread);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Wedges, Kernel,
    ::testing::Combine(::testing::ValuesIn(kCases),
                       ::testing::Values(Path::Scalar, Path::Portable, Path::Avx2, Path::Avx512)),
    [](const ::testing::TestParamInfo<Kernel::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) + "_" +
               relaxation::name(std::get<1>(info.param));
    });

// A crew of `size` threads of which `helpers` come (the leader solves on the
// calling thread), all before the solve starts or each when it comes; fewer
// than the crew expects must still finish the solve.
template <class Solve>
auto withCrew(unsigned size, unsigned helpers, bool helpersFirst, Solve solve) {
    pressure::Crew crew(size);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < helpers; ++i) threads.emplace_back([&] { crew.help(); });
    while (helpersFirst && crew.helpers() < helpers) std::this_thread::yield();
    auto result = [&] {
        const pressure::CrewLeader leader(&crew);
        return solve(&crew);
    }();
    for (std::thread& t : threads) t.join();
    return result;
}

struct CrewCase {
    unsigned size, helpers;
    bool helpersFirst;  // all there before the first sweep
};

void PrintTo(const CrewCase& c, std::ostream* os) { *os << c.size << "x" << c.helpers << (c.helpersFirst ? "" : "late"); }

class CrewSolve : public ::testing::TestWithParam<std::tuple<WedgeCase, Path, CrewCase>> {
protected:
    void SetUp() override {
        if (!relaxation::supported(std::get<1>(GetParam())))
            GTEST_SKIP() << "this processor has no " << relaxation::name(std::get<1>(GetParam()));
    }
    talwen::testing::SmallBands smallBands_;  // the small wedges of the table are cut too
};

// Sweeps that overlap in time, each in a field of its own, must give the
// field and the sweep count of the one sweep after the other.
TEST_P(CrewSolve, StaticSolveMatchesTheClassicSweepBitForBit) {
    const WedgeCase& wc = std::get<0>(GetParam());
    const Path path = std::get<1>(GetParam());
    const CrewCase& cc = std::get<2>(GetParam());
    GridWedge classic(wc), kernel(wc);
    const auto expected = runClassicStatic(classic);
    const auto got =
        withCrew(cc.size, cc.helpers, cc.helpersFirst, [&](pressure::Crew* crew) { return solveStatic(kernel, path, crew); });
    EXPECT_EQ(got.sweeps, expected.sweeps);
    EXPECT_EQ(got.converged, expected.converged);
    EXPECT_TRUE(sameBits(kernel.P, classic.P)) << "first difference " << firstDifference(kernel.P, classic.P);
}

TEST_P(CrewSolve, PerturbationSolveMatchesTheClassicSweepBitForBit) {
    const WedgeCase& wc = std::get<0>(GetParam());
    const Path path = std::get<1>(GetParam());
    const CrewCase& cc = std::get<2>(GetParam());
    const PerturbationRun r =
        withCrew(cc.size, cc.helpers, cc.helpersFirst,
                 [&](pressure::Crew* crew) { return solvePerturbationBoth(wc, path, crew); });
    EXPECT_EQ(r.got.sweeps, r.expected.sweeps);
    EXPECT_EQ(r.got.converged, r.expected.converged);
    EXPECT_TRUE(sameBits(r.kernel, r.classic)) << "first difference " << firstDifference(r.kernel, r.classic);
}

INSTANTIATE_TEST_SUITE_P(
    Wedges, CrewSolve,
    ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(Path::Portable, Path::Avx2, Path::Avx512),
                       ::testing::Values(CrewCase{2, 1, true}, CrewCase{4, 3, true}, CrewCase{3, 0, true},
                                         CrewCase{2, 4, true}, CrewCase{3, 2, false})),
    [](const ::testing::TestParamInfo<CrewSolve::ParamType>& info) {
        const CrewCase& c = std::get<2>(info.param);
        return std::string(std::get<0>(info.param).name) + "_" + relaxation::name(std::get<1>(info.param)) +
               "_crew" + std::to_string(c.size) + "_helpers" + std::to_string(c.helpers) +
               (c.helpersFirst ? "" : "_late");
    });

// One crew for the solves of a wedge one after the other (as the retries
// with a smaller relaxation factor make them): helpers stay for each.
TEST(CrewSolve, ServesSeveralSolvesInARow) {
    const talwen::testing::SmallBands smallBands;
    const WedgeCase wc = kCases[6];  // FullSize121x41
    const Path path = relaxation::activePath();
    withCrew(3, 2, true, [&](pressure::Crew* crew) {
        for (int round = 0; round < 3; ++round) {
            GridWedge classic(wc), kernel(wc);
            const auto expected = runClassicStatic(classic);
            const auto got = solveStatic(kernel, path, crew);
            EXPECT_EQ(got.sweeps, expected.sweeps) << "round " << round;
            EXPECT_TRUE(sameBits(kernel.P, classic.P)) << "round " << round;
        }
        return 0;
    });
}

// The cases must reach what they are named for, or the comparison above
// proves less than it claims.
TEST(KernelCases, CoverConvergenceTheSweepLimitCavitationAndNaN) {
    auto solved = [](const char* name) {
        for (const WedgeCase& wc : kCases)
            if (std::string(wc.name) == name) {
                GridWedge w(wc);
                const auto out = runClassicStatic(w);
                return std::make_tuple(out, w.P, wc);
            }
        throw std::logic_error(name);
    };
    {
        auto [out, P, wc] = solved("FullSize121x41");
        EXPECT_TRUE(out.converged);
        EXPECT_GT(out.sweeps, 20);
        int zeros = 0;
        for (int j = 1; j < wc.NZ; ++j)
            for (int k = wc.IFP + 1; k < wc.IFK; ++k) zeros += P(k, j) == 0.0;
        EXPECT_GT(zeros, 0) << "no cavitated node";
    }
    {
        auto [out, P, wc] = solved("MostlyCavitated");
        int zeros = 0;
        for (int j = 1; j < wc.NZ; ++j)
            for (int k = wc.IFP + 1; k < wc.IFK; ++k) zeros += P(k, j) == 0.0;
        EXPECT_GT(zeros, (wc.IFK - wc.IFP - 1) * (wc.NZ - 1) / 2);
    }
    {
        // some -0 survives the sweeps, so that a clip that loses it fails
        auto [out, P, wc] = solved("NegativeZerosKept");
        int negativeZeros = 0;
        for (int j = 1; j < wc.NZ; ++j)
            for (int k = wc.IFP + 1; k < wc.IFK; ++k) negativeZeros += P(k, j) == 0.0 && std::signbit(P(k, j));
        EXPECT_GT(negativeZeros, 0);
    }
    for (const char* name : {"SweepLimitThreeSweeps", "SweepLimitOneSweep", "NaNCoefficient"}) {
        auto [out, P, wc] = solved(name);
        EXPECT_FALSE(out.converged) << name;
        EXPECT_EQ(out.sweeps, wc.IMAX - 1) << name;
    }
}

TEST(SolverPath, NamesReadBackAndThePortablePathsAlwaysRun) {
    for (Path p : {Path::Scalar, Path::Portable, Path::Avx2, Path::Avx512})
        EXPECT_EQ(relaxation::parsePath(relaxation::name(p)), p);
    EXPECT_FALSE(relaxation::parsePath("sse9"));
    EXPECT_TRUE(relaxation::supported(Path::Scalar));
    EXPECT_TRUE(relaxation::supported(Path::Portable));
    EXPECT_TRUE(relaxation::supported(relaxation::activePath()));
}

// SOR and SOR1 as the program calls them: the field of the classic loop,
// and every node of every sweep counted.
TEST(SolverCounters, SORAndSOR1CountEveryNodeUpdateOfEverySweep) {
    WedgeCase wc = kCases[6];  // FullSize121x41
    wc.TOL = 1e-7;
    const int NFI = wc.IFK - wc.IFP + 1, NZ = wc.NZ;
    const talwen::Wedge w = talwen::testing::singleWedge(NFI, 0.3, 3.3);
    const pressure::SolverLimits lim{0.5, wc.IMAX, wc.TOL, NZ};
    wc.omega = pressure::relaxationFactor(w, lim.ZL, NZ);
    const long long nodes = static_cast<long long>(NFI - 2) * (NZ - 1);

    GridWedge classic(wc), program(wc);
    const auto expected = runClassicStatic(classic);
    ASSERT_TRUE(expected.converged);
    Array2 PS1(NFI, NZ);  // the classic loop's copy of the previous sweep
    NullEvents log;
    long long updates = 0;
    EXPECT_TRUE(pressure::SOR(pressure::NodeCoefficients{program.DI, program.EI, program.F1I, program.WI}, w, lim,
                              program.P, log, &updates)
                    .completed());
    EXPECT_EQ(updates, expected.sweeps * nodes);
    EXPECT_TRUE(sameBits(program.P, classic.P));

    Array2 R(NFI, NZ);
    for (int j = 1; j <= NZ; ++j)
        for (int m = 1; m <= NFI; ++m) R(m, j) = 1e-3 * std::sin(0.1 * m + 0.3 * j);
    Array2 classicPS(NFI, NZ), programPS(NFI, NZ);
    const auto expected1 = talwen::testing::classicPerturbation(
        classic.P, classic.DI, classic.EI, classic.F1I, R, NFI, wc.IFK, NZ, wc.omega, wc.TOL,
        wc.IMAX, PS1, classicPS);
    ASSERT_TRUE(expected1.converged);
    updates = 0;
    EXPECT_TRUE(pressure::SOR1(program.P, pressure::NodeCoefficients{program.DI, program.EI, program.F1I, program.WI},
                               R, w, lim, programPS, &updates)
                    .completed());
    EXPECT_EQ(updates, expected1.sweeps * nodes);
    EXPECT_TRUE(sameBits(programPS, classicPS));
}

}  // namespace

// What solveMemory() says a solve allocates is what the solves of a fresh
// thread leave allocated: a static and a perturbation solve of the grid; the
// bands of a crew are what cutting them really holds, and a crew's solve
// leaves nothing of them behind. Over a table of grids from a few nodes to
// long and wide wedges.
struct MemoryCase {
    const char* name;
    int rowsP, NZ;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name << " (" << c.rowsP << " rows, " << c.NZ << " lines)"; }

class SolveMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(SolveMemory, IsWhatTheSolvesOfAThreadAllocate) {
    const MemoryCase& mc = GetParam();
    const talwen::testing::SmallBands smallBands;
    WedgeCase wc = kCases[6];
    wc.rowsP = mc.rowsP;
    wc.IFP = 1;
    wc.IFK = mc.rowsP;
    wc.NZ = mc.NZ;
    wc.IMAX = 4;
    const int rows = wc.IFK - wc.IFP - 1, lines = wc.NZ - 1;
    for (Path path : {Path::Portable, Path::Avx2, Path::Avx512}) {
        if (!relaxation::supported(path)) continue;
        const int bands = std::min(3, relaxation::crewLimit(rows, lines, path));
        std::size_t alone = 0, together = 0;
        std::thread([&] {
            solvePerturbationBoth(wc, path);  // a static solve, then a perturbation
            alone = relaxation::detail::scratch().bytes();
            withCrew(static_cast<unsigned>(bands), static_cast<unsigned>(bands - 1), true,
                     [&](pressure::Crew* crew) { return solvePerturbationBoth(wc, path, crew); });
            together = relaxation::detail::scratch().bytes();
        }).join();
        const relaxation::SolveMemory m = relaxation::solveMemory(rows, lines, bands, path);
        EXPECT_EQ(alone, m.scratch) << relaxation::name(path);
        EXPECT_EQ(together, m.scratch) << relaxation::name(path) << ", " << bands << " bands: the bands stayed";
        for (relaxation::SolveKind kind : {relaxation::SolveKind::Static, relaxation::SolveKind::Perturbation}) {
            EXPECT_EQ(relaxation::detail::bandsBytes(rows, lines, bands, kind),
                      relaxation::detail::cutBandsBytes(rows, lines, bands, kind))
                << relaxation::name(path) << ", " << bands << " bands";
            for (int n = 0; n < bands; ++n)
                EXPECT_EQ(relaxation::detail::bandsBytes(rows, lines, bands, kind, n),
                          relaxation::detail::cutBandsBytes(rows, lines, bands, kind, n));
        }
        if (bands >= 2) {
            EXPECT_EQ(m.bands, relaxation::detail::cutBandsBytes(rows, lines, bands, relaxation::SolveKind::Perturbation));
        }
        EXPECT_LE(m.perBand * static_cast<std::size_t>(bands), m.bands + m.bands / 2);
        if (bands < 2) {
            EXPECT_EQ(m.bands, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, SolveMemory,
                         ::testing::Values(MemoryCase{"Tiny", 3, 3}, MemoryCase{"Size121x41", 121, 41},
                                           MemoryCase{"Long600x9", 600, 9}, MemoryCase{"Wide20x300", 20, 300}),
                         [](const ::testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

// The memory of a solve grows with its nodes, not with the square of its
// rows or lines: a few fields' worth of the grid, however long or wide.
TEST(SolveMemory, GrowsWithTheNodesNotTheirSquare) {
    struct Grid {
        int rows, lines;
    };
    for (const Grid g : {Grid{16382, 23}, Grid{8190, 1}, Grid{32766, 9}, Grid{22, 4000}, Grid{119, 400}, Grid{119, 40}}) {
        const relaxation::SolveMemory m = relaxation::solveMemory(g.rows, g.lines, 1, Path::Portable);
        const double nodes = (g.rows + 2.0) * (g.lines + 1.0);
        // three fields (values, free term, frozen nodes) of whole cache lines, and the coefficients
        const double bound = 3.0 * 8 * (g.rows + g.lines + 2.0) * ((std::min(g.rows, g.lines) + 3 + 14) / 8 * 8 + 8) +
                             4.0 * 8 * 8 * (g.rows + 32.0) + 64 * 1024;
        EXPECT_LE(static_cast<double>(m.scratch), bound) << g.rows << " x " << g.lines;
        const double twiceTheRows = static_cast<double>(relaxation::solveMemory(2 * g.rows, g.lines, 1, Path::Portable).scratch);
        const double twiceTheLines = static_cast<double>(relaxation::solveMemory(g.rows, 2 * g.lines, 1, Path::Portable).scratch);
        EXPECT_LE(twiceTheRows, 2.1 * static_cast<double>(m.scratch)) << g.rows << " x " << g.lines;
        EXPECT_LE(twiceTheLines, 2.1 * static_cast<double>(m.scratch)) << g.rows << " x " << g.lines;
        EXPECT_GT(static_cast<double>(m.scratch), 8.0 * nodes) << "holds every node";
    }
    EXPECT_EQ(relaxation::solveMemory(119, 40, 4, Path::Scalar).bands, 0u);
}
