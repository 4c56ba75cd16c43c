// One operating point of a tilting-pad bearing with its full coefficients,
// against a fixed bore on the same grid: four pads of 80 deg with a preload
// of 0.3, load between pads, and the four-lobe bore of the same pads held
// fixed at zero tilt (each lobe a wedge of 80 deg with its bore centre where
// the untilted pad's lies), both on 64 intervals along each arc and
// NPZ = 48 (the grid of the tilting-pad grid study).
#include <benchmark/benchmark.h>

#include <cmath>

#include "analysis/operating_point.hpp"
#include "model/data_set.hpp"
#include "model/events.hpp"

namespace {

using namespace talwen;

DataSet common() {
    DataSet d;
    d.WZ = 2500;
    d.ALFW = 270;
    d.EPS = 0.2;
    d.GAM = 270;
    d.ETA = 0.02;
    d.OBR = 3000;
    d.D = 0.1;
    d.L = 0.05;
    d.NPZ = 48;
    d.TOL = 1e-6;
    d.IMAX = 20000;
    d.DOKW = 1e-4;
    d.ISOM = 300;
    d.DXY0 = 0.05;
    d.HGRW = 1e-7;
    d.RB = 0.1;
    d.KOM = 1;
    d.KLA = 1;
    d.RG = 1;
    return d;
}

constexpr double kPreload = 0.3;
constexpr double kPivots[4] = {225, 315, 405, 495};

DataSet tiltingPads() {
    DataSet d = common();
    d.CR = 1e-4;  // assembled clearance
    d.LKL = 0;
    d.NPAD = 4;
    for (int k = 1; k <= 4; ++k) {
        const auto K = static_cast<std::size_t>(k);
        d.PADARC[K] = 80;
        d.PIVOT[K] = kPivots[k - 1];
        d.POFF[K] = 0.5;
        d.PRELD[K] = kPreload;
        d.NPFIP[K] = 64;
    }
    return d;
}

DataSet fixedLobes() {
    DataSet d = common();
    d.CR = 1e-4 / (1 - kPreload);  // the lobes' own clearance c_p
    d.EPS = 0.2 * (1 - kPreload);
    d.LKL = 4;
    for (int k = 1; k <= 4; ++k) {
        const auto K = static_cast<std::size_t>(k);
        const double phi = kPivots[k - 1] * std::atan(1.0) / 45.0;
        d.FIPW[K] = kPivots[k - 1] - 40;
        d.FIKW[K] = kPivots[k - 1] + 40;
        d.XSW[K] = -kPreload * std::cos(phi);
        d.YSW[K] = -kPreload * std::sin(phi);
        d.NPFI[K] = 64;
    }
    return d;
}

void run(benchmark::State& state, const DataSet& d) {
    NullEvents events;
    for (auto _ : state) {
        const OperatingPoint op = analysis::computeOperatingPoint(d, events);
        if (!op.outcome.completed()) state.SkipWithError("the operating point did not complete");
        benchmark::DoNotOptimize(op.results.stiffness);
    }
}

void BM_TiltingPads4x80_FullCoefficients(benchmark::State& state) { run(state, tiltingPads()); }
void BM_FixedFourLobes4x80_SameGrid(benchmark::State& state) { run(state, fixedLobes()); }

BENCHMARK(BM_TiltingPads4x80_FullCoefficients)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixedFourLobes4x80_SameGrid)->Unit(benchmark::kMillisecond);

}  // namespace
