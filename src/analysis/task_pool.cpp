/*
 * Runs a batch of indexed tasks on a fixed set of threads, the caller working as worker 0 beside
 * threads−1 workers. run publishes the task and bumps a round counter; each worker wakes, takes
 * indices until none remain, and the last one finished wakes the caller, which rethrows the first
 * exception. SideBySide starts with no extra threads and rebuilds a larger pool, perhaps with
 * threads borrowed from a budget, once work is large enough.
 */
#include "analysis/task_pool.hpp"

namespace talwen::analysis {

TaskPool::TaskPool(unsigned threads, std::function<void()> atStart) {
    const unsigned extra = threads > 1 ? threads - 1 : 0;
    workers_.reserve(extra);
    for (unsigned w = 1; w <= extra; ++w)
        workers_.emplace_back([this, w, atStart] {
            // Exceptions from atStart are dropped, so the worker still joins every round.
            if (atStart) {
                try {
                    atStart();
                } catch (...) {
                }
            }
            workerLoop(w);
        });
}

TaskPool::~TaskPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

// Indices are handed out one at a time under the lock, so each runs once; the first exception is
// kept and the remaining indices still run.
void TaskPool::drain(unsigned worker) {
    for (;;) {
        std::size_t index = 0;
        {
            const std::lock_guard lock(mutex_);
            if (next_ >= count_) return;
            index = next_++;
        }
        try {
            (*task_)(index, worker);
        } catch (...) {
            const std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::current_exception();
        }
    }
}

void TaskPool::workerLoop(unsigned worker) {
    unsigned long long seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
            if (stopping_) return;
            seen = round_;
        }
        drain(worker);
        {
            const std::lock_guard lock(mutex_);
            // The last worker to finish its round wakes the caller.
            if (--running_ == 0) finished_.notify_one();
        }
    }
}

void TaskPool::run(std::size_t count, const Task& task) {
    if (count == 0) return;
    // Inline path: indices run in order and exceptions propagate directly.
    if (workers_.empty() || count == 1) {
        for (std::size_t i = 0; i < count; ++i) task(i, 0);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        task_ = &task;
        count_ = count;
        next_ = 0;
        failure_ = nullptr;
        // Every worker must check in each round, even one that finds no index left.
        running_ = static_cast<unsigned>(workers_.size());
        ++round_;
    }
    wake_.notify_all();
    drain(0);
    std::exception_ptr failure;
    {
        std::unique_lock lock(mutex_);
        // Waiting for all workers keeps task_, which points at the caller's argument, valid while
        // used.
        finished_.wait(lock, [&] { return running_ == 0; });
        task_ = nullptr;
        failure = failure_;
        failure_ = nullptr;
    }
    if (failure) std::rethrow_exception(failure);
}

// threads_ lies in [1, useful]: threads 8 with useful 3 gives 3, threads 0 gives 1.
SideBySide::SideBySide(const ExecutionContext& exec, unsigned useful)
    : threads_(std::clamp(exec.threads, 1u, std::max(useful, 1u))), useful_(std::max(useful, 1u)),
      worthUpdates_(exec.worthUpdates), budget_(exec.budget), cancel_(exec.cancel),
      pool_(std::make_unique<TaskPool>(1)) {}

SideBySide::~SideBySide() {
    pool_.reset();  // the borrowed threads end here
    // Borrowed threads go back only after the pool has joined them.
    if (budget_ != nullptr && borrowed_ > 0) budget_->give(borrowed_);
}

bool SideBySide::startWhenWorth(long long updates, const std::function<void()>& atStart) {
    const bool mayBorrow = budget_ != nullptr && threads_ < useful_ && budget_->spare() > 0;
    if (pool_->threads() == threads_ && !mayBorrow) return false;
    if (updates < worthUpdates_) return false;
    if (mayBorrow) {
        const unsigned got = budget_->take(useful_ - threads_);
        borrowed_ += got;
        threads_ += got;
    }
    // Borrowing nothing leaves the pool as it is.
    if (pool_->threads() == threads_) return false;
    pool_.reset();
    pool_ = std::make_unique<TaskPool>(threads_, atStart);
    return true;
}

void SideBySide::run(std::size_t count, const TaskPool::Task& task) {
    most_ = std::max(most_, static_cast<unsigned>(std::min<std::size_t>(pool_->threads(), count)));
    pool_->run(count, [&](std::size_t index, unsigned worker) {
        // Each task sees the cancel token on whichever thread runs it.
        const CancelScope scope(cancel_);
        task(index, worker);
    });
}

}  // namespace talwen::analysis
