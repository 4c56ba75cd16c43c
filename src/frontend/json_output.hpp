// Results as JSON documents, for scripts that take over from the program.
// Non-finite numbers are written as null.
#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "app/coefficient_table.hpp"
#include "app/context.hpp"
#include "app/sweep.hpp"
#include "model/data_set.hpp"
#include "model/results.hpp"

namespace talwen::frontend {

// The values of a data set as read (engineering units, angles in degrees).
nlohmann::ordered_json dataSetJson(const DataSet& ds);

// One classic run: the data set, its status ("completed" or "aborted: " and
// the reason), its warnings (a list of texts, as on standard error) and, when it completed, everything the run computed
// (dimensionless and in SI units, the pressure field and film of every
// wedge, the dynamics and orbits).
nlohmann::ordered_json runJson(std::string_view name8, const DataSet& ds, const OperatingPoint& point);

// The coefficient table over speed: {"data_set", "about": [...], "frame",
// "axes": [the lines of frameDescription], "units", the arrays of
// kCoefficientColumns and "status", one value per speed (null
// coefficients where the speed did not complete)}.
nlohmann::ordered_json coefficientTableJson(std::string_view name8, const app::CoefficientTable& table,
                                            const std::vector<std::string>& about);

// Whether a file name asks for a JSON document (it ends in ".json").
bool isJsonFile(std::string_view file);

// How a command ran: {"version", "solver_path", "threads", "node_updates",
// "wall_time_s"}.
nlohmann::ordered_json runRecordJson(const app::RunRecord& record);

// The rule of standard output: at most one document is written to '-', and a
// document there stands alone (no table, no console text). `outputs` are the
// options of a command that write documents, with their values. Throws
// input::InputError naming the options when more than one of them is "-";
// returns whether one is.
struct OutputOption {
    std::string_view option;  // "--json"
    const std::string& value;
};
bool documentOnStandardOutput(std::initializer_list<OutputOption> outputs);

// Writes `text` to `file`, or to `stdoutStream` when `file` is "-". Throws
// input::InputError naming the file when it cannot be written (a file named
// on the command line that cannot be used is refused input).
void writeOutput(const std::string& file, std::string_view text, std::ostream& stdoutStream);

}  // namespace talwen::frontend
