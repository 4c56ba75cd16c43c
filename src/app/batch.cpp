/*
 * Runs the classic calculation of several data sets at once, one run per pool thread, each writing
 * its console and error text into its own buffers. Under one lock, finished outputs are handed to
 * `emit` in the order of the names, and the highest exit status is kept.
 */
#include "app/batch.hpp"

#include <algorithm>
#include <mutex>
#include <sstream>


namespace talwen::batch {

int runAll(const std::filesystem::path& workdir, const std::vector<std::string>& names8,
           const analysis::ExecutionContext& context,
           const std::function<void(const RunOutput&)>& emit, const Observer& observer) {
    std::vector<RunOutput> outputs(names8.size());
    std::vector<bool> finished(names8.size(), false);
    std::size_t nextToEmit = 0;
    int highest = kExitCompleted;
    std::mutex mutex;
    // A thread with no run left lends itself to the wedges of runs still going.
    analysis::ThreadBudget spare;
    // Each run's wedges start on one thread. More can come only from `spare`, which the second
    // callback of parallelFor feeds as pool threads run out of data sets.
    analysis::ExecutionContext exec = context;
    exec.threads = 1;
    exec.budget = &spare;

    analysis::parallelFor(names8.size(), analysis::threadCount(static_cast<int>(context.threads), names8.size()),
                          [&](std::size_t i) {
        RunOutput out;
        out.name8 = names8[i];
        std::ostringstream console, err;
        ClassicObserver one;
        if (observer) one = [&](const ClassicOutcome& o) { observer(i, o); };
        out.status = runClassicNamed(workdir, names8[i], console, err, one, exec, ReportsOpen::OnAcceptance);
        out.console = std::move(console).str();
        out.err = std::move(err).str();

        const std::lock_guard lock(mutex);
        highest = std::max(highest, out.status);
        outputs[i] = std::move(out);
        finished[i] = true;
        // Example: runs finishing in the order 2, 0, 1 emit nothing, then run 0, then runs 1 and 2
        // together.
        while (nextToEmit < names8.size() && finished[nextToEmit]) {
            if (emit) emit(outputs[nextToEmit]);
            outputs[nextToEmit] = RunOutput{};  // printed: free the text
            ++nextToEmit;
        }
    }, [&] { spare.give(1); });
    return highest;
}

}  // namespace talwen::batch
