// A one-line progress bar on standard error, shown only on a terminal.
#pragma once

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>

namespace talwen::frontend {

class ProgressBar {
public:
    // Shown when `enabled` (standard error is a terminal); writes to `out`.
    ProgressBar(std::string label, bool enabled, std::FILE* out = stderr);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // `done` of `total` finished; may be called from any thread.
    void update(std::size_t done, std::size_t total);
    // Ends the line (once; the destructor does it otherwise).
    void finish();

    // Whether standard error is a terminal.
    static bool stderrIsTerminal();

private:
    std::string label_;
    bool enabled_;
    std::FILE* out_;
    std::mutex mutex_;
    bool drawn_ = false;
    bool finished_ = false;
    std::size_t shown_ = 0;
    int lastPercent_ = -1;
};

}  // namespace talwen::frontend
