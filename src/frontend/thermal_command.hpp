// `talwen thermal`: the operating temperature of a data set by heat balance,
// the results at that temperature and the design checks. Writes no reports
// and leaves the data set as it is.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace talwen::frontend {

struct ThermalOptions {
    std::string directory = ".";
    std::string name;                  // empty = the one in DAN/AANAZWA
    std::optional<double> inlet;       // --inlet T [C], required
    std::string oil;                   // --oil VG46
    std::optional<double> vi;          // --vi (with --oil; default 100)
    std::optional<double> nu40, nu100; // --nu40, --nu100 [mm2/s]
    std::optional<double> density;     // --density at 15 C [kg/m3] (default: the data set's RO)
    std::optional<double> expansion;   // --expansion [1/K]
    std::optional<double> cp;          // --cp [J/(kg K)]
    double heatToOil = 1.0;            // --heat-to-oil
    double tolerance = 0.1;            // --tolerance [K]
    int maxIterations = 30;            // --max-iterations
    std::optional<double> start;       // --start T [C]: first temperature (default: the inlet)
    std::optional<double> hLim;        // --h-lim [m]
    std::optional<double> tMax;        // --t-max [C]
    std::optional<double> pMax;        // --p-max [Pa]
    std::string json;                  // --json FILE ("-" = standard output, then nothing else there)
};

// Adds the subcommand and its options to `app`; the values land in `o`.
CLI::App* addThermalCommand(CLI::App& app, ThermalOptions& o);

// Runs it. Exit status: 0 converged (whatever the checks say: the verdict is
// in the output), 1 an operating point aborted or the temperature did not
// converge, 2 refused input (one line on `err`).
int thermalCommand(const ThermalOptions& o, std::ostream& out, std::ostream& err);

}  // namespace talwen::frontend
