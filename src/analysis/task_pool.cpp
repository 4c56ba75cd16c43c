#include "analysis/task_pool.hpp"

namespace talwen::analysis {

TaskPool::TaskPool(unsigned threads, std::function<void()> atStart) {
    const unsigned extra = threads > 1 ? threads - 1 : 0;
    workers_.reserve(extra);
    for (unsigned w = 1; w <= extra; ++w)
        workers_.emplace_back([this, w, atStart] {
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
            if (--running_ == 0) finished_.notify_one();
        }
    }
}

void TaskPool::run(std::size_t count, const Task& task) {
    if (count == 0) return;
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
        running_ = static_cast<unsigned>(workers_.size());
        ++round_;
    }
    wake_.notify_all();
    drain(0);
    std::exception_ptr failure;
    {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return running_ == 0; });
        task_ = nullptr;
        failure = failure_;
        failure_ = nullptr;
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace talwen::analysis
