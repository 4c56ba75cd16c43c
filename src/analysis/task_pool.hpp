// How a calculation may use threads, and the pool of threads that carries
// out the independent pressure solutions of one operating point (the wedges
// of a film-force evaluation, the perturbed solutions of the coefficients).
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "model/cancel.hpp"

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

// Threads one operating-point calculation may use for its own wedge solves.
// 1 (the default) computes everything on the calling thread, as a sweep or a
// batch does where each point or data set already has a thread of its own;
// with a `budget`, the calculation may take more from it as they become
// spare (and gives them back when it ends). The results are the same bits
// for every thread count. The threads start once the static solutions have
// made `worthUpdates` node updates (about 10 ns each), or at once when the
// first solution alone is bound to make as many: a small calculation is
// over before threads pay for their start.
// `cancel` asks the calculation to stop early (every thread of it looks at
// the token once per solver sweep).
struct ExecutionContext {
    unsigned threads = 1;
    long long worthUpdates = 200000;
    ThreadBudget* budget = nullptr;
    CancelToken cancel{};
};

// A fixed set of threads kept for the length of one calculation. run() hands
// the tasks 0 .. count-1 out in that order, the calling thread taking its
// share, and returns when all have finished.
class TaskPool {
public:
    // `threads` counts the calling thread: 1 runs every task on the caller.
    explicit TaskPool(unsigned threads);
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }

    // task(index, worker): worker is 0 .. threads()-1, never used by two
    // tasks at once, so that it can pick the scratch space of the task. The
    // first exception a task throws is rethrown here (tasks not yet started
    // on the calling thread alone are then skipped).
    using Task = std::function<void(std::size_t index, unsigned worker)>;
    void run(std::size_t count, const Task& task);

private:
    void drain(unsigned worker);
    void workerLoop(unsigned worker);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    const Task* task_ = nullptr;
    std::size_t count_ = 0;
    std::size_t next_ = 0;        // the next task to hand out (under mutex_)
    unsigned running_ = 0;        // workers still in the current round
    unsigned long long round_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> workers_;
};

}  // namespace talwen::analysis
