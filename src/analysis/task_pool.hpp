// The pool of threads that carries out the independent pressure solutions of
// one operating point (the wedges of a film-force evaluation, the perturbed
// solutions of the coefficients). Who decides how many threads it has:
// execution.hpp.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/execution.hpp"

namespace talwen::analysis {

// A fixed set of threads kept for the length of one calculation. run() hands
// the tasks 0 .. count-1 out in that order, the calling thread taking its
// share, and returns when all have finished.
class TaskPool {
public:
    // `threads` counts the calling thread: 1 runs every task on the caller.
    // Each thread the pool starts first calls `atStart` (when given), e.g.
    // to take the scratch space of its tasks at once; what it throws is
    // dropped (the tasks meet the same fault again).
    explicit TaskPool(unsigned threads, std::function<void()> atStart = {});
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

// The threads of one calculation: the calling thread alone at first, then
// up to `useful` threads — the calculation's own (ExecutionContext::threads)
// and spare ones of the command's budget — once the node updates made so
// far, or bound to be made by the next round, reach
// ExecutionContext::worthUpdates. Borrowed threads go back to the budget
// when it ends. The wedges of a fixed bore (wedge_solves.hpp) and the pads of
// a tilting-pad bearing run on one of these.
class SideBySide {
public:
    SideBySide(const ExecutionContext& exec, unsigned useful);
    ~SideBySide();
    SideBySide(const SideBySide&) = delete;
    SideBySide& operator=(const SideBySide&) = delete;

    // Starts (or adds) threads when `updates` reaches worthUpdates; each
    // new thread first calls `atStart` (as TaskPool's). True when the pool
    // was started anew.
    bool startWhenWorth(long long updates, const std::function<void()>& atStart = {});
    // As TaskPool::run, with the context's cancel token on every thread.
    void run(std::size_t count, const TaskPool::Task& task);
    unsigned threads() const { return pool_->threads(); }  // now
    unsigned mostThreads() const { return most_; }         // the most a round ran on
    unsigned allowed() const { return threads_; }          // borrowed ones included

private:
    unsigned threads_ = 1;
    unsigned useful_ = 1;
    long long worthUpdates_ = 0;
    ThreadBudget* budget_ = nullptr;
    CancelToken cancel_;
    unsigned borrowed_ = 0;
    unsigned most_ = 1;
    std::unique_ptr<TaskPool> pool_;
};

}  // namespace talwen::analysis
