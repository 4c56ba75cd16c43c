// The classic run: the data set named in DAN/AANAZWA under a working
// directory, the five reports in WYN/, progress on the console.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace talwen {

// Exit statuses of a run.
inline constexpr int kExitCompleted = 0;
inline constexpr int kExitAborted = 1;     // the calculation ended the run early
inline constexpr int kExitInputError = 2;  // control file, data set or a value refused

// Runs the data set named in `workdir`/DAN/AANAZWA. Console text goes to
// `console`, the implementation's own error lines to `err`.
int runClassic(const std::filesystem::path& workdir, std::ostream& console, std::ostream& err);

// Runs the data set `name8` (eight characters, blanks included) in `workdir`.
int runClassicNamed(const std::filesystem::path& workdir, const std::string& name8,
                    std::ostream& console, std::ostream& err);

}  // namespace talwen
