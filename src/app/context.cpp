/*
 * Turns the environment and the job count into an execution context, and stamps what a run records
 * of itself. contextFromEnvironment reads TALWEN_MEMORY_LIMIT and TALWEN_SOLVER_PATH once, and
 * withJobs then replaces the thread count. solverPathName and RunClock read the chosen path back;
 * an unset path means the processor's active one.
 */
#include "app/context.hpp"

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string_view>

#include "io/memory.hpp"

#ifndef TALWEN_VERSION
// Used when the build does not define TALWEN_VERSION, so programVersion always has a string to
// return.
#define TALWEN_VERSION "unknown"
#endif

namespace talwen::app {

namespace relaxation = pressure::relaxation;

namespace {

std::optional<relaxation::Path> solverPathFromEnvironment(std::ostream& notes) {
    const char* env = std::getenv("TALWEN_SOLVER_PATH");
    // Unset, empty or "auto" gives no path, so solverPathName falls back to
    // relaxation::activePath().
    if (!env || !*env || std::string_view(env) == "auto") return std::nullopt;
    const relaxation::Path widest = relaxation::activePath();
    const std::optional<relaxation::Path> wanted = relaxation::parsePath(env);
    // An unknown or unsupported name is only noted on `notes`, never thrown, and the run goes on
    // with the widest path.
    if (!wanted) {
        notes << "TALWEN_SOLVER_PATH=" << env << ": unknown solver path, using " << relaxation::name(widest) << '\n';
        return std::nullopt;
    }
    if (!relaxation::supported(*wanted)) {
        notes << "TALWEN_SOLVER_PATH=" << env << ": not supported by this processor, using "
              << relaxation::name(widest) << '\n';
        return std::nullopt;
    }
    return wanted;
}

}  // namespace

ExecutionContext contextFromEnvironment(std::ostream& notes) {
    ExecutionContext c;
    c.threads = analysis::usableCores();
    if (const char* limit = std::getenv("TALWEN_MEMORY_LIMIT"); limit != nullptr && *limit != '\0') {
        try {
            c.memoryLimit = input::parseMemorySize(limit);
        } catch (const input::InputError& e) {
            throw input::InputError(std::string("TALWEN_MEMORY_LIMIT: ") + e.what());
        }
    }
    c.solverPath = solverPathFromEnvironment(notes);
    notes.flush();
    return c;
}

ExecutionContext withJobs(ExecutionContext context, int jobs) {
    // Any jobs value of zero or below gives one thread per usable core.
    context.threads = jobs > 0 ? static_cast<unsigned>(jobs) : analysis::usableCores();
    return context;
}

std::string solverPathName(const ExecutionContext& context) {
    return relaxation::name(context.solverPath.value_or(relaxation::activePath()));
}

const char* programVersion() { return TALWEN_VERSION; }

// The clock starts at construction. finish is const and copies the record, so it may be called
// more than once, each time measuring from the same start.
RunClock::RunClock(const ExecutionContext& context, unsigned threads) : start_(std::chrono::steady_clock::now()) {
    record_.version = programVersion();
    record_.solverPath = solverPathName(context);
    record_.threads = threads;
}

RunRecord RunClock::finish(long long nodeUpdates, const SolveUse& use) const {
    RunRecord r = record_;
    r.solveUse = use;
    r.nodeUpdates = nodeUpdates;
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    return r;
}

}  // namespace talwen::app
