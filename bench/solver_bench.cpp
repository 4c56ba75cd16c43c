// Speed of the static solver on one wedge, of whole runs of four-wedge
// bearings (on one thread and with their wedges side by side), in node
// updates per second, and of the report's exponent field.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "model/array.hpp"
#include "io/format.hpp"
#include "io/reader.hpp"
#include "io/text.hpp"
#include "model/events.hpp"
#include "analysis/operating_point.hpp"
#include "model/derived.hpp"
#include "model/work_arrays.hpp"
#include "film/film.hpp"
#include "pressure/reynolds.hpp"

namespace {

using namespace talwen;

// One static solve of a 41 x 21 wedge (20 .. 200 deg, L/D = 0.5) of a plain
// bore with the journal at EPS = 0.6 towards 90 deg, from a cleared field.
void BM_SOR_Wedge41x21(benchmark::State& state) {
    const double PI = 4.0 * std::atan(1.0);
    const int NFI = 41, NZ = 21;
    Wedge w;
    w.NKL = 1;
    w.NFI = NFI;
    w.FIP = 20.0 * PI / 180;
    w.FIK = 200.0 * PI / 180;
    w.DFI = (w.FIK - w.FIP) / (NFI - 1);
    w.IFP = 1;
    w.IFK = NFI;
    const pressure::SolverLimits lim{0.5, 100000, 1e-5, NZ};
    const double DZ = 0.5 / (NZ - 1);
    Array1 DI(NFI), EI(NFI), F1I(NFI), WI(NFI), H(NFI), DHQ(NFI), POM1(NFI);
    Array2 P(NFI, NZ), PS(NFI, NZ);
    film::SZCZEL(0.6, 0.5 * PI, 0.0, 0.0, w, H, DHQ);
    const pressure::NodeCoefficients c{DI, EI, F1I, WI};
    NullEvents log;
    long long updates = 0;
    for (auto _ : state) {
        P.fill(0.0);
        for (int j = 1; j <= NZ - 1; ++j) P(1, j) = P(NFI, j) = 0.01;
        double WX, WY;
        pressure::NOSREY(H, DHQ, c, POM1, w, DZ, lim, P, WX, WY, log, &updates);
        benchmark::DoNotOptimize(WX);
    }
    state.counters["node_updates/s"] =
        benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SOR_Wedge41x21)->Unit(benchmark::kMillisecond);

DataSet readBenchData(const std::string& name) {
    const std::string file = std::string(TALWEN_BENCH_DATA) + "/" + name + ".DAN";
    return input::DANE(input::readWholeFile(file).value_or(""), file).data;
}

// A whole operating point: equilibrium search, flows, friction,
// coefficients and dynamics of the fine four-wedge bearing.
void BM_WholeRun_FINE4W01(benchmark::State& state) {
    const DataSet ds = readBenchData("FINE4W01");
    NullEvents log;
    long long updates = 0;
    for (auto _ : state) {
        const OperatingPoint r = analysis::computeOperatingPoint(ds, log);
        updates += r.nodeUpdates;
        benchmark::DoNotOptimize(r.results.eps);
    }
    state.counters["node_updates/s"] =
        benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeRun_FINE4W01)->Unit(benchmark::kMillisecond);

// A whole operating point with its wedges solved side by side on
// state.range(0) threads (from the first evaluation): MID4W01 (61 x 21
// lines per wedge, about 13 million node updates) and BIG4W01 (121 x 41,
// about 100 million, most of them in the two middle wedges).
void wholeRunOnThreads(benchmark::State& state, const std::string& name) {
    const DataSet ds = readBenchData(name);
    const analysis::ExecutionContext exec{static_cast<unsigned>(state.range(0)), 0};
    NullEvents log;
    long long updates = 0;
    for (auto _ : state) {
        const OperatingPoint r = analysis::computeOperatingPoint(ds, log, exec);
        updates += r.nodeUpdates;
        benchmark::DoNotOptimize(r.results.eps);
    }
    state.counters["threads"] = static_cast<double>(state.range(0));
    state.counters["node_updates/s"] =
        benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
}
void BM_WholeRun_MID4W01(benchmark::State& state) { wholeRunOnThreads(state, "MID4W01"); }
void BM_WholeRun_BIG4W01(benchmark::State& state) { wholeRunOnThreads(state, "BIG4W01"); }

const int kThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
BENCHMARK(BM_WholeRun_MID4W01)->Arg(1)->Arg(4)->Arg(kThreads)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRun_BIG4W01)->Arg(1)->Arg(4)->Arg(kThreads)->UseRealTime()->Unit(benchmark::kMillisecond);

// One exponent field of a report (E12.4), the value changing every call.
void BM_FieldE12(benchmark::State& state) {
    double v = 1234.5678;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string f = report::fieldE(v, 12, 4);
        bytes += f.size();
        v = v * 1.000001 + 0.37;
        benchmark::DoNotOptimize(f.data());
    }
    state.counters["fields/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_FieldE12);

}  // namespace

BENCHMARK_MAIN();
