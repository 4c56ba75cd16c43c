// `talwen thermal`: the operating temperature of a data set by heat balance,
// the results at that temperature and the design checks. Writes no reports
// and leaves the data set as it is.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "analysis/execution.hpp"
#include "thermal/settings.hpp"

namespace CLI {
class App;
}

namespace talwen::frontend {

struct ThermalOptions {
    std::string directory = ".";
    std::string name;                  // empty = the one in DAN/AANAZWA
    thermal::Settings settings;        // --inlet (required), the oil, the heat balance, the limits
    std::string json;                  // --json FILE ("-" = standard output, then nothing else there)
    std::string html;                  // --html FILE: the report
};

// Adds the subcommand and its options to `app`; the values land in `o`.
CLI::App* addThermalCommand(CLI::App& app, ThermalOptions& o);

// Runs it. Exit status: 0 converged (whatever the checks say: the verdict is
// in the output), 1 an operating point aborted or the temperature did not
// converge, 2 refused input (one line on `err`), 128 + the signal when the
// cancel token of `context` stops it (nothing is written).
int thermalCommand(const ThermalOptions& o, const analysis::ExecutionContext& context, std::ostream& out,
                   std::ostream& err);

}  // namespace talwen::frontend
