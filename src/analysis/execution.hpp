// The execution context of a command, and who decides how many threads run.
//
// One context is built per process: by main (from the command line and the
// environment) and by the Python module (at import, from the environment,
// and per call from `jobs`). It carries what every calculation of the
// command shares: the threads it may use, the request to stop, the memory
// budget of its calculations, the solver path and the progress callback. No
// layer below reads the environment for any of them.
//
// Who decides how many threads
//   - The command: ExecutionContext::threads, once (-j N; 0 or absent: the
//     cores this process may run on, usableCores()).
//   - A command of several calculations (the points of a sweep or study, the
//     data sets of `run`) runs them side by side on threadCount(threads, n)
//     threads through parallelFor, one calculation per thread. A thread that
//     finds no calculation left gives itself to the ThreadBudget of the
//     command, from which the calculations still running take threads.
//   - A command of one calculation (the classic run, `run` of one data set,
//     `thermal`, Python compute) gives all its threads to that calculation.
//   - Within a calculation, WedgeSolves (wedge_solves.hpp) spreads its threads
//     over the wedges of a film-force evaluation on a TaskPool
//     (task_pool.hpp) and joins threads to the dearest wedges as crews (the
//     crew kernel itself: pressure/crew.hpp), once the solutions are large
//     enough to pay for them (worthUpdates) and while crews pay.
//   - A tilting-pad calculation solves its pads side by side on a
//     SideBySide pool (task_pool.hpp), one pad a thread, by the same rules:
//     up to its threads, more from the budget, once the work pays; each
//     pad's own solutions run on the thread of the pad, with the solver path
//     and the cancel token of the context.
// Nothing else starts threads. The results are the same bits for any number
// of threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "model/cancel.hpp"
#include "pressure/relaxation.hpp"

namespace talwen::analysis {

// Threads that calculations running side by side (the points of a sweep)
// hand on to each other: a thread with no calculation left to start gives
// itself here, and a calculation still running takes it for its wedges, so
// that the last points of a sweep do not run alone on an idle machine.
class ThreadBudget {
public:
    void give(unsigned n) { spare_.fetch_add(n); }
    // Takes up to `most` threads; returns how many it took.
    unsigned take(unsigned most) {
        unsigned have = spare_.load();
        while (have > 0) {
            const unsigned n = std::min(have, most);
            if (spare_.compare_exchange_weak(have, have - n)) return n;
        }
        return 0;
    }
    unsigned spare() const { return spare_.load(std::memory_order_relaxed); }

private:
    std::atomic<unsigned> spare_{0};
};

// The memory budget of one command unless set otherwise
// (--memory-limit, TALWEN_MEMORY_LIMIT, talwen.set_memory_limit): 4 GiB.
inline constexpr std::uint64_t kDefaultMemoryLimit = std::uint64_t{4} << 30;

// How a calculation searches the equilibrium of a fixed bore (diad.hpp):
// the classic step search, or Newton's method on the film stiffness from the
// start position.
enum class EquilibriumMethod { Classic, Newton };

// `done` of `total` calculations finished; called from any thread.
using Progress = std::function<void(std::size_t done, std::size_t total)>;

// What a command, and each calculation it makes, may use.
//   threads       for the command: its threads (see above); for one
//                 calculation: threads for its own wedge solves. 1 computes
//                 everything on the calling thread.
//   worthUpdates  the threads of a calculation start once its static
//                 solutions have made this many node updates (about 10 ns
//                 each), or at once when the first solution alone is bound
//                 to make as many: a small calculation is over before
//                 threads pay for their start.
//   budget        spare threads a calculation may take more from as they
//                 come (and gives back when it ends).
//   cancel        asks every calculation to stop early (each of its threads
//                 looks at the token once per solver sweep).
//   memoryLimit   what the calculations running at once allocate
//                 (io/memory.hpp: checked before they start).
//   solverPath    the relaxation kernels; none: the widest the processor
//                 runs.
//   progress      called after each calculation of a command of several.
//   equilibrium   how the equilibrium is searched (--equilibrium,
//                 equilibrium=): the step search or Newton's method.
//   rescue        when the step search has used its ISOM evaluations, the
//                 Newton search goes on from its last point instead of
//                 ending the calculation. Every command but the classic run
//                 (which keeps its abort) has it.
struct ExecutionContext {
    unsigned threads = 1;
    long long worthUpdates = 200000;
    ThreadBudget* budget = nullptr;
    CancelToken cancel{};
    std::uint64_t memoryLimit = kDefaultMemoryLimit;
    std::optional<pressure::relaxation::Path> solverPath{};
    Progress progress{};
    EquilibriumMethod equilibrium = EquilibriumMethod::Classic;
    bool rescue = true;
};

// The cores this process may run on (its affinity mask: `taskset -c 0`
// leaves one), at least 1.
unsigned usableCores();

// The number of threads to use for `tasks` independent tasks when `jobs`
// threads are asked for (0 = one per usable core): at least 1, at most `tasks`.
unsigned threadCount(int jobs, std::size_t tasks);

// Calls task(i) for i = 0 .. count-1 on `threads` threads, each thread taking
// the next index not yet taken. Returns when every task has finished. The
// first exception a task throws is rethrown here after all threads have
// joined (the remaining tasks still run). `idle`, when given, is called by
// each thread once it finds no task left (while others may still run).
void parallelFor(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task,
                 const std::function<void()>& idle = {});

}  // namespace talwen::analysis
