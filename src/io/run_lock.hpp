// One run at a time per data set in a folder. Two runs of the same data set
// in the same folder would write into each other's reports; the second one
// waits for the first to end. The lock is an advisory lock (flock; on
// Windows the file's sharing) on a hidden file beside the reports,
// "<folder>/.<stem>.lock", held for the whole run and removed when it ends; a
// run killed outright releases it with its process (io/platform.hpp).
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "io/platform.hpp"

namespace talwen::files {

class RunLock {
public:
    enum class State {
        Held,       // this run holds the lock
        NoFolder,   // the folder cannot hold a lock file (missing, read-only): not locked
        Cancelled,  // `cancelled` said stop while waiting
    };

    // Takes the lock of `stem` in `folder`. While another process holds it,
    // calls `waiting` once with that process's id (as it wrote it in the
    // file; may be empty) and waits, asking `cancelled` every 0.1 s.
    RunLock(const std::filesystem::path& folder, const std::string& stem,
            const std::function<void(const std::string& holder)>& waiting = {},
            const std::function<bool()>& cancelled = {});
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    State state() const { return state_; }
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    platform::LockedFile held_;
    State state_ = State::NoFolder;
};

}  // namespace talwen::files
