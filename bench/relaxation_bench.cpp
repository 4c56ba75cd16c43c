// Time per node update of the two relaxation solvers on a 121 x 21, a 121 x 41
// and a 121 x 401 wedge (20 .. 200 deg, L/D = 0.5, plain bore at EPS = 0.6 towards
// 90 deg, so the diverging end cavitates): the classic sweep loop against
// each code path of the kernels. 50 sweeps per iteration from a cleared field.
#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <thread>
#include <vector>

#include "model/array.hpp"
#include "model/events.hpp"
#include "model/derived.hpp"
#include "film/film.hpp"
#include "pressure/crew.hpp"
#include "pressure/relaxation.hpp"
#include "pressure/reynolds.hpp"
#include "support/classic_relaxation.hpp"

namespace {

using namespace talwen;
using talwen::pressure::relaxation::Path;
namespace relaxation = talwen::pressure::relaxation;

// kNFI is the count of circumferential lines for every wedge size; kSweeps is the number of sweeps
// each timed iteration asks for.
constexpr int kNFI = 121, kSweeps = 50;

// The wedge of kNZ lines with its coefficients and its converged static field.
template <int kNZ>
struct BenchWedge {
    Wedge w;
    // These coefficient rows, one value per circumferential line, are filled once by NOSREY in the
    // constructor and are only read by the benchmarks afterwards.
    Array1 DI{kNFI}, EI{kNFI}, F1I{kNFI}, WI{kNFI}, H{kNFI}, DHQ{kNFI}, POM1{kNFI};
    // P holds the static field from the constructor's solve, which the perturbation benchmarks
    // read; R is their right-hand side.
    Array2 P{kNFI, kNZ}, PS{kNFI, kNZ}, R{kNFI, kNZ};
    // omega is the relaxation factor that every solver in the benchmarks uses.
    double omega = 0;

    // The constructor builds the wedge geometry, computes the film with SZCZEL, solves the static
    // field with NOSREY, then derives omega and fills R.
    BenchWedge() {
        const double PI = 4.0 * std::atan(1.0);
        w.NKL = 1;
        w.NFI = kNFI;
        w.FIP = 20.0 * PI / 180;
        w.FIK = 200.0 * PI / 180;
        // The angular step is 180 deg over 120 intervals, so 1.5 deg between lines.
        w.DFI = (w.FIK - w.FIP) / (kNFI - 1);
        w.IFP = 1;
        w.IFK = kNFI;
        const pressure::SolverLimits lim{0.5, 100000, 1e-7, kNZ};
        film::SZCZEL(0.6, 0.5 * PI, 0.0, 0.0, w, H, DHQ);
        clearStatic(P);
        NullEvents log;
        double WX, WY;
        // The axial step is 0.5 / (kNZ - 1), which is 0.025 for kNZ = 21. WX and WY are not used
        // afterwards.
        pressure::NOSREY(H, DHQ, pressure::NodeCoefficients{DI, EI, F1I, WI}, POM1, w, 0.5 / (kNZ - 1), lim, P,
                         WX, WY, log);
        omega = pressure::relaxationFactor(w, lim.ZL, kNZ);
        for (int j = 1; j <= kNZ; ++j)
            for (int m = 1; m <= kNFI; ++m) R(m, j) = 1e-3 * std::sin(0.05 * m) * (1.0 + 0.01 * j);
    }
    // The field starts at zero with 0.01 on the first and last circumferential lines for j = 1 ..
    // kNZ - 1, while line kNZ stays zero. Every timed iteration resets to this same field, so each
    // one does the same work.
    static void clearStatic(Array2& F) {
        F.fill(0.0);
        for (int j = 1; j <= kNZ - 1; ++j) F(1, j) = F(kNFI, j) = 0.01;
    }
};

template <int kNZ>
const BenchWedge<kNZ>& wedge() {
    // This function-local static is built once per kNZ on first use, so the NOSREY solve stays
    // outside every timing loop and is shared by all benchmarks of that size.
    static const BenchWedge<kNZ> b;
    return b;
}

// Argument: -1 the classic loop, otherwise the path.
std::optional<Path> pathOf(benchmark::State& state) {
    // A negative argument selects the classic loop. Any other argument is cast back to the Path
    // that paths() registered.
    if (state.range(0) < 0) {
        state.SetLabel("classic");
        return std::nullopt;
    }
    const Path p = static_cast<Path>(state.range(0));
    state.SetLabel(relaxation::name(p));
    return p;
}

void report(benchmark::State& state, long long sweeps, int NZ) {
    // The two end circumferential lines and the last axial line are excluded from the count. For
    // NZ = 21 that gives 119 * 20 = 2380 nodes per sweep.
    const long long nodesPerSweep = static_cast<long long>(kNFI - 2) * (NZ - 1);
    // The rate flag divides the total node updates by the elapsed time, and the invert flag turns
    // the result into seconds per node.
    state.counters["s/node"] = benchmark::Counter(static_cast<double>(sweeps * nodesPerSweep),
                                                  benchmark::Counter::kIsRate |
                                                      benchmark::Counter::kInvert);
}

// The static solve of the wedge in P: `sweeps` sweeps (a test that never passes).
template <int kNZ>
relaxation::StaticProblem staticProblem(const BenchWedge<kNZ>& b, Array2& P, int sweeps) {
    relaxation::StaticProblem p;
    p.DI = b.DI.values().data();
    p.EI = b.EI.values().data();
    p.F1I = b.F1I.values().data();
    p.WI = b.WI.values().data();
    // P is addressed from its element (1, 1), with kNFI as the stride between axial lines.
    p.P = &P(1, 1);
    p.ldP = kNFI;
    p.IFP = 1;
    p.IFK = kNFI;
    p.NZ = kNZ;
    p.omega = b.omega;
    // With TOL at zero the convergence test cannot pass, so only IMAX stops the solve. IMAX is one
    // above the requested sweeps, matching the kSweeps + 1 given to the classic loop.
    p.TOL = 0.0;
    p.IMAX = sweeps + 1;
    return p;
}

template <int kNZ>
void BM_Static(benchmark::State& state) {
    const BenchWedge<kNZ>& b = wedge<kNZ>();
    const std::optional<Path> path = pathOf(state);
    // An unsupported path is skipped before any timing starts.
    if (path && !relaxation::supported(*path)) {
        state.SkipWithError("path not supported by this processor");
        return;
    }
    // PS is scratch for the classic loop only.
    Array2 P{kNFI, kNZ}, PS{kNFI, kNZ};
    long long sweeps = 0;
    for (auto _ : state) {
        // The reset runs inside the timed loop, so its cost is included in every iteration.
        BenchWedge<kNZ>::clearStatic(P);
        if (!path) {
            sweeps += testing::classicStatic(b.DI, b.EI, b.F1I, b.WI, 1, kNFI, kNZ, b.omega, 0.0,
                                             kSweeps + 1, PS, P)
                          .sweeps;
        } else {
            sweeps += relaxation::solveStatic(staticProblem(b, P, kSweeps), path).sweeps;
        }
        // Keeps the result observable so the solve is not optimised away.
        benchmark::DoNotOptimize(P(60, 1));
    }
    report(state, sweeps, kNZ);
}

template <int kNZ>
void BM_Perturbation(benchmark::State& state) {
    const BenchWedge<kNZ>& b = wedge<kNZ>();
    const std::optional<Path> path = pathOf(state);
    if (path && !relaxation::supported(*path)) {
        state.SkipWithError("path not supported by this processor");
        return;
    }
    Array2 PS{kNFI, kNZ}, PS1{kNFI, kNZ};
    long long sweeps = 0;
    for (auto _ : state) {
        PS.fill(0.0);
        if (!path) {
            // The classic loop takes the static field b.P and the right side b.R, passes kNFI both
            // as NFI and as IFK, and keeps its scratch in PS1.
            sweeps += testing::classicPerturbation(b.P, b.DI, b.EI, b.F1I, b.R, kNFI, kNFI, kNZ,
                                                   b.omega, 0.0, kSweeps + 1, PS1, PS)
                          .sweeps;
        } else {
            relaxation::PerturbationProblem p;
            p.P = b.P.values().data();
            p.ldP = kNFI;
            p.DI = b.DI.values().data();
            p.EI = b.EI.values().data();
            p.F1I = b.F1I.values().data();
            p.R = b.R.values().data();
            p.ldR = kNFI;
            p.PS = &PS(1, 1);
            p.ldPS = kNFI;
            p.NFI = kNFI;
            p.IFK = kNFI;
            p.NZ = kNZ;
            p.omega = b.omega;
            p.TOL = 0.0;
            p.IMAX = kSweeps + 1;
            sweeps += relaxation::solvePerturbation(p, path).sweeps;
        }
        benchmark::DoNotOptimize(PS(60, 1));
    }
    report(state, sweeps, kNZ);
}

// The static solve of the active path by a crew of state.range(0) threads
// (the calling thread and helpers kept for the whole run), 500 sweeps a
// solve: wall-clock time per node update.
template <int kNZ>
void BM_StaticCrew(benchmark::State& state) {
    const BenchWedge<kNZ>& b = wedge<kNZ>();
    const auto size = static_cast<unsigned>(state.range(0));
    // The calling thread is one crew member, and size - 1 helper threads run crew.help() for the
    // whole run. crew.finish() comes before the joins.
    pressure::Crew crew(size);
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < size; ++i) helpers.emplace_back([&] { crew.help(); });
    Array2 P{kNFI, kNZ};
    long long sweeps = 0;
    for (auto _ : state) {
        BenchWedge<kNZ>::clearStatic(P);
        // With no path given, the solve uses the active path, running 10 * kSweeps = 500 sweeps.
        sweeps += relaxation::solveStatic(staticProblem(b, P, 10 * kSweeps), std::nullopt, &crew).sweeps;
        benchmark::DoNotOptimize(P(60, 1));
    }
    crew.finish();
    for (std::thread& t : helpers) t.join();
    state.SetLabel(relaxation::name(relaxation::activePath()));
    report(state, sweeps, kNZ);
}

void paths(benchmark::internal::Benchmark* b) {
    // -1 comes first for the classic loop, then each Path enumerator as an int, and pathOf maps
    // these back.
    b->Arg(-1);
    for (Path p : {Path::Scalar, Path::Portable, Path::Avx2, Path::Avx512})
        b->Arg(static_cast<int>(p));
}

BENCHMARK(BM_Static<21>)->Name("BM_Static121x21")->Apply(paths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Perturbation<21>)->Name("BM_Perturbation121x21")->Apply(paths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Static<41>)->Name("BM_Static121x41")->Apply(paths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Perturbation<41>)->Name("BM_Perturbation121x41")->Apply(paths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Static<401>)->Name("BM_Static121x401")->Apply(paths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Perturbation<401>)->Name("BM_Perturbation121x401")->Apply(paths)->Unit(benchmark::kMicrosecond);
// The crew sizes run from 1 to 4. Wall-clock time is measured because the work is spread over
// several threads.
BENCHMARK(BM_StaticCrew<41>)->Name("BM_StaticCrew121x41")->DenseRange(1, 4)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StaticCrew<401>)->Name("BM_StaticCrew121x401")->DenseRange(1, 4)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
