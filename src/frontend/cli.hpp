// The command line: the classic run without arguments, `run` for classic runs
// of named data sets, `sweep` for a range of speeds or loads. Each subcommand
// has a struct of options so that an option is added in one place.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "frontend/csv_output.hpp"
#include "thermal/settings.hpp"

namespace talwen::frontend {

struct RunOptions {
    std::string directory = ".";     // -C: working directory (DAN/, WYN/)
    std::vector<std::string> names;  // data sets; empty = the one in DAN/AANAZWA
    int jobs = 0;                    // threads, 0 = one per core
    std::string json;                // --json FILE (one data set only)
    std::string plots;               // --plots DIR: SVG pictures of each completed run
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
    CoefficientSign sign = CoefficientSign::Film;
    bool quiet = false;              // no table on standard output
    std::string plots;               // --plots DIR: SVG charts of the sweep
    bool thermal = false;            // --thermal: every point by the heat balance
    thermal::Settings thermalSettings;  // --inlet, the oil, the heat balance, the limits
};

// The subcommands. Reports and tables go to `out`, error lines to `err`.
// Return the exit status.
int runCommand(const RunOptions& o, std::ostream& out, std::ostream& err);
int sweepCommand(const SweepOptions& o, std::ostream& out, std::ostream& err);
// A sweep with --vary or --thermal: the cartesian product of the varied items
// (--speed and --load join it as OBR and WZ); with --thermal every point is
// computed by the heat balance.
int studyCommand(const SweepOptions& o, std::ostream& out, std::ostream& err);

// Parses the command line and runs what it asks for.
int main(int argc, char** argv);

}  // namespace talwen::frontend
