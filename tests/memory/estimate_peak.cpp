// The memory estimate against what a calculation really allocates: every
// operator new and delete of this program is counted (counting_allocator.cpp
// replaces them, so these tests have a program of their own), and the most
// bytes live at once during a calculation are compared with what the setup
// of every command checks against the memory budget. Over a table of grids
// from the reference data set's to NPFI 16384, on 1 to 8 threads; cheap
// tolerances keep it quick, and the grid is what sets the memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "analysis/operating_point.hpp"
#include "io/memory.hpp"
#include "io/reader.hpp"
#include "memory/counting_allocator.hpp"
#include "model/events.hpp"
#include "support/bearings.hpp"
#include "support/workdir.hpp"

namespace {

using namespace talwen;
using talwen::testing::AllocationCount;

struct Grid {
    const char* name;
    int NPFI, NPZ;
    unsigned threads;
    int pads = 0;  // a tilting-pad bearing of this many pads of NPFI intervals
};

// A tilting-pad bearing under a downward load.
DataSet tiltingPads(int pads, int NPFI, int NPZ) {
    talwen::testing::PadLayout layout;
    layout.pads = pads;
    layout.NPFI = NPFI;
    layout.NPZ = NPZ;
    DataSet d = talwen::testing::tiltingPads(layout);
    d.TOL = 1e-4;
    d.DOKW = 1e-3;
    return d;
}

void PrintTo(const Grid& g, std::ostream* os) {
    *os << g.name;
    if (g.pads > 0) *os << " (" << g.pads << " pads";
    else *os << (g.NPFI > 0 ? " (two wedges" : " (the reference grid");
    if (g.NPFI > 0) *os << " of NPFI " << g.NPFI << ", NPZ " << g.NPZ;
    *os << ", " << g.threads << (g.threads == 1 ? " thread)" : " threads)");
}

class EstimatedMemory : public ::testing::TestWithParam<Grid> {};

// The most bytes live at once while one calculation of `ds` runs, on a
// thread of its own as a command's: what the threads of earlier calculations
// kept does not hide what this one allocates.
double peakOf(const DataSet& ds, const analysis::ExecutionContext& exec) {
    OperatingPoint op;
    double peak = 0;
    std::thread([&] {
        NullEvents events;
        AllocationCount::reset();
        const long long before = AllocationCount::live();
        op = analysis::computeOperatingPoint(ds, events, exec);
        peak = static_cast<double>(AllocationCount::peak() - before);
    }).join();
    // on the largest grids the cheap sweep limit ends the perturbation
    // solves: by then every array of the calculation has been in use
    if (!op.outcome.completed()) {
        EXPECT_NE(reason(op.outcome).find("perturbed pressure solver did not converge"), std::string::npos)
            << reason(op.outcome);
    }
    return peak;
}

// The estimate is what the calculation may take however its threads happen
// to share the solutions out: no run takes more than a quarter beyond it,
// and a run comes within a quarter of it (threads that took no solution in
// one run hold no layout, so a few runs may be needed).
TEST_P(EstimatedMemory, IsWithinAQuarterOfThePeak) {
    const Grid& g = GetParam();
#ifdef TALWEN_SANITIZED
    // the sanitizers count nothing else here, and are slow on the largest grids
    if (g.NPFI > 2048) GTEST_SKIP() << "the largest grids run without sanitizers";
#endif
    DataSet ds = input::DANE(talwen::testing::referenceDataSet("CYL2G001"), "X").data;  // two wedges
    if (g.pads > 0) {
        ds = tiltingPads(g.pads, g.NPFI, g.NPZ);
    } else if (g.NPFI > 0) {
        ds.NPFI[1] = ds.NPFI[2] = g.NPFI;
        ds.NPZ = g.NPZ;
        ds.IMAX = 3000;
        ds.TOL = 0.5;
        ds.DOKW = 0.9;
    }
    analysis::ExecutionContext exec;
    exec.threads = g.threads;
    exec.worthUpdates = 0;  // the threads start at once, as on a large grid
    const double estimate = input::calculationBytes(ds, exec.threads, exec.solverPath);
    const double MiB = 1 << 20;
    double most = 0;
    for (int run = 1; run <= 6 && most < estimate / 1.25; ++run) {
        const double peak = peakOf(ds, exec);
        std::printf("[ grid ] %s NPFI %5d NPZ %3d, %u threads: peak %8.3f MiB, estimate %8.3f MiB (%+.0f %%)\n",
                    g.pads > 0 ? "pads" : "fixed", g.pads > 0 ? g.NPFI : ds.NPFI[1], ds.NPZ, g.threads, peak / MiB, estimate / MiB, 100 * (estimate / peak - 1));
        EXPECT_GE(estimate, 0.75 * peak) << peak / MiB << " MiB measured";
        most = std::max(most, peak);
    }
    EXPECT_LE(estimate, 1.25 * most) << most / MiB << " MiB measured at most";
    // the check of every command refuses what lies beyond the estimate
    EXPECT_NO_THROW(input::checkMemory(ds, static_cast<std::uint64_t>(estimate) + 1, "X", 1, g.threads));
    EXPECT_THROW(input::checkMemory(ds, static_cast<std::uint64_t>(estimate * 0.99), "X", 1, g.threads),
                 input::InputError);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, EstimatedMemory,
    ::testing::Values(Grid{"Reference1", 0, 0, 1}, Grid{"Reference8", 0, 0, 8}, Grid{"Npfi256x10j1", 256, 10, 1},
                      Grid{"Npfi256x10j2", 256, 10, 2}, Grid{"Npfi256x10j8", 256, 10, 8},
                      Grid{"Npfi2048x24j1", 2048, 24, 1}, Grid{"Npfi2048x24j4", 2048, 24, 4},
                      Grid{"Npfi2048x24j8", 2048, 24, 8}, Grid{"Npfi16384x24j1", 16384, 24, 1},
                      Grid{"Npfi16384x24j8", 16384, 24, 8}, Grid{"Pads4Npfi512x8j1", 512, 8, 1, 4},
                      Grid{"Pads4Npfi512x8j4", 512, 8, 4, 4},
                      Grid{"Pads5Npfi56x48j1", 56, 48, 1, 5}, Grid{"Pads5Npfi56x48j3", 56, 48, 3, 5},
                      Grid{"Pads5Npfi56x48j8", 56, 48, 8, 5}),
    [](const ::testing::TestParamInfo<Grid>& info) { return std::string(info.param.name); });

}  // namespace
