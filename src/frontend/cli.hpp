// The command line: the classic run without arguments, `run` for classic runs
// of named data sets, `sweep` for a range of speeds or loads. Each subcommand
// has a struct of options so that an option is added in one place.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "analysis/execution.hpp"
#include "frontend/csv_output.hpp"
#include "thermal/settings.hpp"

namespace CLI {
class App;
}

namespace talwen::frontend {

struct RunOptions {
    std::string directory = ".";     // -C: working directory (DAN/, WYN/)
    std::vector<std::string> names;  // data sets; empty = the one in DAN/AANAZWA
    int jobs = 0;                    // threads, 0 = one per core
    std::string json;                // --json FILE (one data set only)
    std::string plots;               // --plots DIR: SVG pictures of each completed run
    std::string html;                // --html FILE: the report of the run (one data set only)
};

struct SweepOptions {
    std::string directory = ".";
    std::string name;                // empty = the one in DAN/AANAZWA
    std::string speed;               // --speed FROM:TO:STEP [rpm]
    std::string load;                // --load FROM:TO:STEP [N]
    std::vector<std::string> vary;   // --vary ITEM=FROM:TO:STEP, repeatable: a study over any items
    int jobs = 0;
    std::string csv;                 // --csv FILE ("-" = standard output, in place of the table)
    std::string json;                // --json FILE
    std::string coefficients;        // --coefficients FILE
    // --coefficients-sign film|rotordynamic: the table as it was before the
    // frames (K.., C.. columns, CSV only); empty when not given
    std::string coefficientsSign;
    std::string frameName = "rotor";  // --frame rotor|film
    bool quiet = false;              // no table on standard output
    std::string plots;               // --plots DIR: SVG charts of the sweep
    std::string html;                // --html FILE: the report of the sweep or study
    bool thermal = false;            // --thermal: every point by the heat balance
    thermal::Settings thermalSettings;  // --inlet, the oil, the heat balance, the limits
};

// The subcommands and their options, added to the parser; the values land
// in the options struct, --memory-limit in `memoryLimit`.
CLI::App* addRunCommand(CLI::App& app, RunOptions& o, std::string& memoryLimit);
CLI::App* addSweepCommand(CLI::App& app, SweepOptions& o, std::string& memoryLimit);

// The sign of the older coefficient table (--coefficients-sign).
CoefficientSign coefficientSign(const SweepOptions& o);

// The subcommands, each with the execution context main built (threads,
// cancel token, memory budget, solver path); each takes its data set through
// the setup (app/setup.hpp). Reports and tables go to `out`, error lines to
// `err`. Return the exit status.
int runCommand(const RunOptions& o, const analysis::ExecutionContext& context, std::ostream& out,
               std::ostream& err);
// A sweep: the cartesian product of the varied items (--speed and --load
// join it as OBR and WZ; either alone is a study of one axis); with
// --thermal every point is computed by the heat balance.
int sweepCommand(const SweepOptions& o, const analysis::ExecutionContext& context, std::ostream& out,
                 std::ostream& err);

// A sweep or study stopped by an interrupt after `done` of `total` points:
// says so on `err` and returns 128 + the signal; nothing is written.
int interruptedSweep(std::ostream& err, std::size_t done, std::size_t total);

// The coefficient table to FILE: a JSON document when FILE ends in ".json",
// else CSV ('-' = standard output).
void writeCoefficientTable(const std::string& file, const std::string& name8, const app::CoefficientTable& table,
                           const std::vector<std::string>& about, std::ostream& out);

// `talwen report NAME`: the HTML report of the last run of a data set.
struct ReportOptions {
    std::string directory = ".";
    std::string name;                // empty = the one in DAN/AANAZWA
    std::string html;                // FILE; empty = WYN/<stem>.html
};
CLI::App* addReportCommand(CLI::App& app, ReportOptions& o, std::string& memoryLimit);
int reportCommand(const ReportOptions& o, const analysis::ExecutionContext& context, std::ostream& out,
                  std::ostream& err);

// Parses the command line and runs what it asks for. Exit status: 0
// completed, 1 aborted by the calculation, 2 refused input, 3 a fault of the
// program ("talwen: internal error: ..."), 130/143 on SIGINT/SIGTERM.
int main(int argc, char** argv);

}  // namespace talwen::frontend
