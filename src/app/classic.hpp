// The classic run: the data set named in DAN/AANAZWA under a working
// directory, the five reports in WYN/, progress on the console.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "analysis/execution.hpp"
#include "model/data_set.hpp"
#include "model/results.hpp"

namespace talwen {

// Exit statuses of a run.
inline constexpr int kExitCompleted = 0;
inline constexpr int kExitAborted = 1;     // the calculation ended the run early
inline constexpr int kExitInputError = 2;  // control file, data set or a value refused
inline constexpr int kExitInternalError = 3;  // a fault of the program ("talwen: internal error: ...")
// An interrupted run exits with 128 + the signal: 130 (SIGINT), 143 (SIGTERM).

// Runs the data set named in `workdir`/DAN/AANAZWA. Console text goes to
// `console`, the program's own error lines to `err`. The calculation may use
// the threads of `exec` for its wedges (the reports are the same bits for
// any number) and stops on its cancel token.
int runClassic(const std::filesystem::path& workdir, std::ostream& console, std::ostream& err,
               const analysis::ExecutionContext& exec = {});

// What a classic run hands to a front end that wants more than the reports
// (machine-readable output): the data set as read and the operating point
// (its outcome says whether it completed). Called once the data set has been
// read and validated, after the reports and the trailer have been written.
struct ClassicOutcome {
    const DataSet& data;
    const OperatingPoint& point;
};
using ClassicObserver = std::function<void(const ClassicOutcome&)>;

// The warnings of a run, for standard error and machine-readable output:
// implausible values of the data set, and a film that fell below its floor
// HGRW in the final evaluation (the reports then show the floor).
std::vector<std::string> runWarnings(const DataSet& ds, const OperatingPoint& point);
std::string filmFloorWarning(const DataSet& ds);

// A note when the forced orbit of a completed run is not a number (NaN): no
// excitation, or one the formulas cannot describe; the report prints NaN as
// it is. On standard error with the other notes and in the warnings of
// machine-readable output.
std::optional<std::string> orbitNote(const DynamicsResult& d);

// A note when the equilibrium was found by Newton's method after the step
// search used its ISOM evaluations (what each part took); none otherwise.
// On standard error with the other notes and in machine-readable output.
std::optional<std::string> equilibriumNote(const EquilibriumSearch& search);

// The notes of a completed run on standard error ("talwen: note: LABEL:
// ..."): what the reports print that is not finite although the run
// completed, a stability limit that does not exist, roots the root finder
// did not find.
void explainDynamics(const DynamicsResult& d, const std::string& label, std::ostream& err);

// When the five reports are created (emptied): before the data set is read,
// as the classic run always has (a refused data set leaves headers), or only
// once it has been read and accepted (`run`: a refused or missing data set
// leaves the reports of its last run as they were).
enum class ReportsOpen { First, OnAcceptance };

// Runs the data set `name8` (eight characters, blanks included) in `workdir`
// through the setup (setup.hpp): DAN/<name8>.DAN, or DAN/<name>.DAN without
// the blanks when only that one exists (the reports take the same stem).
// Warnings and the reason of an abort go to `err` in English; the trailer is
// written only onto the data set as it is at the end of the run. The cancel
// token of `exec` (an interrupt, safety.hpp) stops it without touching the
// data set: 128 + the signal. A fault of the program: kExitInternalError.
int runClassicNamed(const std::filesystem::path& workdir, const std::string& name8, std::ostream& console,
                    std::ostream& err, const ClassicObserver& observer = {},
                    const analysis::ExecutionContext& exec = {}, ReportsOpen reports = ReportsOpen::First);

}  // namespace talwen
