// A sweep of 100 speeds on one thread and on every core: the points are
// independent, so the wall time should fall close to linearly with the
// number of cores.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "io/reader.hpp"
#include "app/sweep.hpp"

namespace {

using namespace talwen;

DataSet readDataSet(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return input::DANE(text.str(), file).data;
}

// 1000 .. 10900 rpm by 100: 100 points, all of which complete.
void sweep100(benchmark::State& state, const std::string& file) {
    const DataSet ds = readDataSet(file);
    const sweep::Range range{sweep::Variable::Speed, 1000.0, 10900.0, 100.0};
    const int jobs = static_cast<int>(state.range(0));
    std::size_t completed = 0;
    analysis::ExecutionContext exec;
    exec.threads = static_cast<unsigned>(jobs);
    for (auto _ : state) {
        const auto points = sweep::run(ds, range, exec);
        completed = 0;
        for (const auto& p : points) completed += p.completed ? 1 : 0;
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["jobs"] = jobs;
    state.counters["points_completed"] = static_cast<double>(completed);
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 100.0,
                                                    benchmark::Counter::kIsRate);
}

// The bundled two-groove example.
void BM_Sweep100Speeds_Example(benchmark::State& state) {
    sweep100(state, std::string(TALWEN_EXAMPLE_DATA) + "/PRZYKLAD.DAN");
}
// The fine four-wedge bearing: about 30 ms a point.
void BM_Sweep100Speeds_FINE4W01(benchmark::State& state) {
    sweep100(state, std::string(TALWEN_BENCH_DATA) + "/FINE4W01.DAN");
}

const int kCores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

BENCHMARK(BM_Sweep100Speeds_Example)->Arg(1)->Arg(kCores)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sweep100Speeds_FINE4W01)->Arg(1)->Arg(kCores)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
