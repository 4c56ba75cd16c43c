// The execution context of a command, built once: by main from the
// environment and the command line, by the Python module from the
// environment. The environment is read here and nowhere else.
#pragma once

#include <chrono>
#include <iosfwd>
#include <string>

#include "analysis/execution.hpp"
#include "model/results.hpp"

namespace talwen::app {

using analysis::ExecutionContext;

// A context from the environment: TALWEN_SOLVER_PATH (scalar | portable |
// avx2 | avx512 | auto; a path this processor does not run, or an unknown
// one, is named on `notes` and the widest is used) and TALWEN_MEMORY_LIMIT
// (a size as --memory-limit takes it; InputError for one that is not), one
// thread per usable core, no cancel token, no progress.
ExecutionContext contextFromEnvironment(std::ostream& notes);

// The context with -j/`jobs` applied: N threads, or one per usable core for 0.
ExecutionContext withJobs(ExecutionContext context, int jobs);

// The name of the solver path the context's calculations use.
std::string solverPathName(const ExecutionContext& context);

// The program's version.
const char* programVersion();

// What a command records of how it ran, for machine-readable output: the
// program version, the solver path, the threads it ran on, what the pressure
// solutions of one calculation used of them (threads at once, the largest
// crew, whether crews were given up), the node updates of all its pressure
// solutions and its wall time.
struct RunRecord {
    std::string version;
    std::string solverPath;
    unsigned threads = 1;
    SolveUse solveUse;
    long long nodeUpdates = 0;
    double wallSeconds = 0;
};

// Starts the clock of a record; finish() fills in the wall time.
class RunClock {
public:
    RunClock(const ExecutionContext& context, unsigned threads);
    RunRecord finish(long long nodeUpdates, const SolveUse& use = {}) const;

private:
    RunRecord record_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace talwen::app
