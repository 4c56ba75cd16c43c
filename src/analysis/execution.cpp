/*
 * Chooses thread counts, either the number asked for or the cores in the process affinity mask,
 * and runs indexed tasks on a pool. Each thread pulls the next index from a shared atomic counter
 * until none is left.
 */
#include "analysis/execution.hpp"

#if defined(__linux__)
#include <sched.h>
#endif

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace talwen::analysis {

unsigned usableCores() {
#if defined(__linux__)
    // On Linux the affinity mask is counted; a failed call or an empty set falls through.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    // hardware_concurrency may return 0, so at least 1 is returned.
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned threadCount(int jobs, std::size_t tasks) {
    // jobs of 0 or less means one thread per usable core.
    std::size_t n = jobs > 0 ? static_cast<std::size_t>(jobs) : usableCores();
    n = std::min(n, tasks);
    return static_cast<unsigned>(std::max<std::size_t>(n, 1));
}

void parallelFor(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task,
                 const std::function<void()>& idle) {
    std::atomic<std::size_t> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto worker = [&] {
        // The atomic post-increment hands each index to exactly one thread.
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                task(i);
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                // Only the first exception is kept; later ones are dropped.
                if (!failure) failure = std::current_exception();
            }
        }
        if (idle) idle();
    };
    // The calling thread works too, so only min(threads, count) - 1 threads are started. Example:
    // threads = 4 and count = 2 start 1.
    const unsigned extra = std::min<std::size_t>(threads, count) > 1
                               ? static_cast<unsigned>(std::min<std::size_t>(threads, count)) - 1
                               : 0;
    std::vector<std::jthread> pool;
    pool.reserve(extra);
    for (unsigned t = 0; t < extra; ++t) pool.emplace_back(worker);
    worker();  // the calling thread takes its share
    // jthread joins on destruction, so every task has finished before the rethrow.
    pool.clear();  // joins
    if (failure) std::rethrow_exception(failure);
}

}  // namespace talwen::analysis
