// A request to stop a calculation early, made from another thread or a
// signal handler. The calculation that runs on a thread takes the token for
// its duration (CancelScope); the pressure solvers look at it once per sweep,
// so that a long calculation stops within one sweep. The numbers of a
// calculation that is not stopped do not depend on it.
#pragma once

#include <atomic>

namespace talwen {

struct CancelToken {
    const std::atomic<bool>* flag = nullptr;  // none: the calculation cannot be stopped

    bool requested() const { return flag != nullptr && flag->load(std::memory_order_relaxed); }
};

namespace detail {
inline thread_local CancelToken currentCancel;
}

// Whether the calculation running on this thread has been asked to stop.
inline bool cancelRequested() { return detail::currentCancel.requested(); }

// Makes `token` the one of this thread until the scope ends.
class CancelScope {
public:
    explicit CancelScope(CancelToken token) : saved_(detail::currentCancel) { detail::currentCancel = token; }
    ~CancelScope() { detail::currentCancel = saved_; }
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    CancelToken saved_;
};

}  // namespace talwen
