// What the subcommands share: the options every command takes in the same
// words, and the preamble that turns their arguments into an accepted data
// set. A refusal is one line on standard error, "talwen: " and why, and exit
// status 2, in every command alike.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/execution.hpp"
#include "model/results.hpp"
#include "plots/plots.hpp"

namespace CLI {
class App;
}

namespace talwen::frontend {

// The data set a command takes: NAME (default: the one named in
// DAN/AANAZWA) and -C,--directory DIR (said as `directoryHelp`).
void addDataSetOptions(CLI::App& cmd, std::string& name, std::string& directory, const std::string& directoryHelp);
// -C,--directory alone, for the commands that name their data sets otherwise.
void addDirectoryOption(CLI::App& cmd, std::string& directory, const std::string& help);
// -j,--jobs N: 0 (one per core) or a number of threads.
void addJobsOption(CLI::App& cmd, int& jobs, const std::string& help);
// --memory-limit SIZE, read by input::parseMemorySize once the line is parsed.
void addMemoryLimitOption(CLI::App& cmd, std::string& limit, const std::string& help);
// --equilibrium classic|newton: how the equilibrium is searched (the step
// search, which Newton's method continues where it has used its ISOM
// evaluations, or Newton's method from the start).
void addEquilibriumOption(CLI::App& cmd, std::string& method);
analysis::EquilibriumMethod parseEquilibriumMethod(const std::string& method);
// The help of --memory-limit of a command that computes one data set.
inline constexpr const char* kOneDataSetMemoryHelp =
    "Refuse a data set whose grid arrays need more memory than SIZE (e.g. 512M, 8G; "
    "default 4G or TALWEN_MEMORY_LIMIT)";

// The preamble of a command: `read` checks the arguments and opens the data
// set. Returns false when it refuses (std::invalid_argument or
// input::InputError), having said why on `err` after `prefix`.
bool accepted(std::ostream& err, const std::function<void()>& read, std::string_view prefix = "talwen: ");

// A command stopped by an interrupt before it wrote anything: says so on
// `err` ("talwen: COMMAND: interrupted by SIGINT; nothing was written") and
// returns 128 + the signal.
int interrupted(std::ostream& err, std::string_view command);

// The pictures of a run for its HTML report (none when it did not
// complete); a picture that cannot be made leaves the report without
// pictures, says why on `err` and raises `status` to 2.
std::vector<plots::Picture> reportPictures(const OperatingPoint& point, const std::string& name8, std::ostream& err,
                                           int& status);

}  // namespace talwen::frontend
