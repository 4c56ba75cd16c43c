// Classic runs of several data sets of one working directory at once.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/classic.hpp"

namespace talwen::batch {

// What one run printed, kept apart so that runs can go on at the same time.
struct RunOutput {
    std::string name8;
    int status = 0;
    std::string console;  // what the classic run writes to standard output
    std::string err;      // its error lines
};

// Receives the outcome of the run of names8[index]; called on the thread
// that made the run.
using Observer = std::function<void(std::size_t index, const ClassicOutcome&)>;

// Classic runs of every data set in `workdir` on the threads of `exec` (at
// most one per data set), one run per thread, the reports of each created once
// its data set has been accepted; a thread with no run left lends itself to
// the wedges of the runs still going. Each run writes its own reports and trailer. `emit` is called
// once per name, in the order of `names8`, as soon as that run and all runs
// before it have finished (never twice at once). Returns the highest exit
// status of the runs (0 when all completed).
int runAll(const std::filesystem::path& workdir, const std::vector<std::string>& names8,
           const analysis::ExecutionContext& exec,
           const std::function<void(const RunOutput&)>& emit, const Observer& observer = {});

}  // namespace talwen::batch
