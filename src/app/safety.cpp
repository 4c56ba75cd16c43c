#include "app/safety.hpp"

#include <atomic>
#include <chrono>
#include <csignal>
#if !defined(_WIN32)
#include <signal.h>
#endif
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace talwen::safety {

namespace {

std::atomic<bool> gInterrupted{false};
std::atomic<int> gSignal{0};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

}  // namespace

#if !defined(_WIN32)  // Windows: app/interrupts_windows.cpp

namespace {

extern "C" void onInterrupt(int signal) {
    gSignal.store(signal, std::memory_order_relaxed);
    gInterrupted.store(true, std::memory_order_relaxed);
}

}  // namespace

void installInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // The handler is reset after the first signal, so that a second one ends
    // the process at once; interrupted reads and writes are restarted.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Beyond the file-size limit (ulimit -f) a write then fails with EFBIG,
    // which names the file and the reason, instead of ending the process
    // without a word.
    ::signal(SIGXFSZ, SIG_IGN);
}

#endif

CancelToken interruptToken() { return CancelToken{&gInterrupted}; }

bool interrupted() { return gInterrupted.load(std::memory_order_relaxed); }

int interruptSignal() { return gSignal.load(std::memory_order_relaxed); }

void requestInterrupt(int signal) {
    gSignal.store(signal, std::memory_order_relaxed);
    gInterrupted.store(true, std::memory_order_relaxed);
}

int interruptedExitStatus() {
    const int s = interruptSignal();
    return 128 + (s > 0 ? s : SIGINT);
}

const char* interruptName() {
    switch (interruptSignal()) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "a signal";
    }
}

void testPause(std::string_view point, CancelToken cancel) {
    const char* setting = std::getenv("TALWEN_TEST_PAUSE");
    if (setting == nullptr) return;
    const std::string_view s(setting);
    if (!s.starts_with(point) || s.size() <= point.size() + 1 || s[point.size()] != ':') return;
    const std::filesystem::path file(std::string(s.substr(point.size() + 1)));
    std::ofstream(file) << "paused at " << point << '\n';
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code ec;
    while (std::filesystem::exists(file, ec) && !cancel.requested() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool testFault(std::string_view step) {
    const char* setting = std::getenv("TALWEN_TEST_FAULT");
    return setting != nullptr && std::string_view(setting) == step;
}

}  // namespace talwen::safety
