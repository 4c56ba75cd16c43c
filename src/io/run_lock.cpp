/*
 * Serialises runs of one data set by taking the platform lock on "<folder>/.<stem>.lock", retrying
 * until the lock is held, the folder turns out unusable, or the caller cancels. Busy attempts
 * announce the holder once, check for cancellation, then sleep 100 ms. The destructor releases the
 * lock only if it was held.
 */
#include "io/run_lock.hpp"

#include <chrono>
#include <thread>

namespace talwen::files {

RunLock::RunLock(const std::filesystem::path& folder, const std::string& stem,
                 const std::function<void(const std::string&)>& waiting, const std::function<bool()>& cancelled)
    : file_(folder / ("." + stem + ".lock")) {
    bool announced = false;
    for (;;) {
        switch (platform::tryRunLock(file_, held_)) {
            case platform::LockAttempt::Held:
                platform::writeHolder(held_);
                state_ = State::Held;
                return;
            // Retries at once, with no announcement and no sleep.
            case platform::LockAttempt::Gone: continue;
            case platform::LockAttempt::Unusable:
                state_ = State::NoFolder;  // the run goes on and meets the folder's fault itself
                return;
            case platform::LockAttempt::Busy: break;
        }
        // waiting is called only on the first busy attempt, so the holder is reported once however
        // long the wait lasts.
        if (!announced) {
            announced = true;
            if (waiting) waiting(platform::lockHolder(file_));
        }
        // Cancellation is checked before each sleep, so a cancel takes effect within about 0.1 s.
        if (cancelled && cancelled()) {
            state_ = State::Cancelled;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

RunLock::~RunLock() {
    // NoFolder and Cancelled never took the lock, so only Held releases it.
    if (state_ == State::Held) platform::releaseRunLock(file_, held_);
}

}  // namespace talwen::files
