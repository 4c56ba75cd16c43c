/*
 * Draws a one-line progress bar that overwrites itself with a carriage return, and a mutex lets
 * worker threads report at the same time. finish, called directly or by the destructor, ends the
 * line only once.
 */
#include "frontend/progress.hpp"

#include <utility>

#include "io/platform.hpp"

namespace talwen::frontend {

ProgressBar::ProgressBar(std::string label, bool enabled, std::FILE* out)
    : label_(std::move(label)), enabled_(enabled), out_(out) {}

ProgressBar::~ProgressBar() { finish(); }

bool ProgressBar::stderrIsTerminal() { return platform::stderrIsTerminal(); }

void ProgressBar::update(std::size_t done, std::size_t total) {
    // A zero total returns here, before the divisions below.
    if (!enabled_ || total == 0) return;
    const std::lock_guard lock(mutex_);
    if (finished_) return;
    // Points finish out of order: never step back, redraw when the percentage moves.
    if (done <= shown_) return;
    shown_ = done;
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == lastPercent_ && done != total) return;
    lastPercent_ = percent;
    constexpr std::size_t width = 30;
    // With done 7 of total 20, percent is 35 and filled is 7*30/20 = 10 marks, padded with dots to
    // 30.
    const std::size_t filled = done * width / total;
    std::string bar(filled, '#');
    bar.resize(width, '.');
    std::fprintf(out_, "\r%s [%s] %zu/%zu %3d%%", label_.c_str(), bar.c_str(), done, total, percent);
    std::fflush(out_);
    drawn_ = true;
}

void ProgressBar::finish() {
    const std::lock_guard lock(mutex_);
    if (finished_) return;
    finished_ = true;
    if (enabled_ && drawn_) {
        std::fputc('\n', out_);
        std::fflush(out_);
    }
}

}  // namespace talwen::frontend
