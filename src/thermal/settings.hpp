// What a user says about a thermal calculation, before it is checked: the
// oil, the heat balance and the limits of the design checks. The command
// line (`talwen thermal`, `talwen sweep --thermal`) and the Python module
// fill one Settings and turn it into the lubricant and the options of
// thermal::solve here, so that every front end takes the same values and
// refuses the same ones.
#pragma once

#include <optional>
#include <string>

#include "model/data_set.hpp"
#include "thermal/lubricant.hpp"
#include "thermal/thermal.hpp"

namespace talwen::thermal {

struct Settings {
    std::optional<double> inlet;        // oil supply temperature [C], required
    std::string oil;                    // ISO grade, e.g. "VG46"
    std::optional<double> vi;           // viscosity index of the grade (default 100)
    std::optional<double> nu40, nu100;  // user oil [mm2/s]
    std::optional<double> density;      // at 15 C [kg/m3] (default: the data set's RO)
    std::optional<double> expansion;    // [1/K] (default kThermalExpansion)
    std::optional<double> cp;           // [J/(kg K)] (default kDefaultHeatCapacity)
    double heatToOil = 1.0;             // fraction of the power loss the oil carries away
    std::string heatBalance;            // "outflow" or "raimondi-boyd" (default)
    std::optional<double> carryOver;    // hot-oil carry-over (raimondi-boyd), default 0
    double tolerance = 0.1;             // [K]
    int maxIterations = 30;
    std::optional<double> start;        // first temperature [C] (default: the inlet)
    std::optional<double> hLim;         // least minimum film [m] (default by filmRule)
    std::string filmRule;               // "diameter" (default) or "trumpler"
    std::optional<double> startupLoad;  // [N] start-up check: the load at start-up (default WZ)
    std::optional<double> pStartup;     // [Pa] start-up check: the limit (default 2.07e6)
    std::optional<double> tMax;         // highest outlet temperature [C]
    std::optional<double> pMax;         // highest mean specific load [Pa]
};

// The lubricant the settings describe for the data set `ds`: an ISO grade
// (oil), a user oil (nu40 and nu100), or the data set's own law. Throws
// std::invalid_argument for values the laws refuse, nu40 without nu100 (or
// the other way round), oil together with nu40/nu100, vi without oil, or a
// density or expansion without a user oil.
Lubricant lubricantFor(const Settings& s, const DataSet& ds);

// The options of thermal::solve. Throws std::invalid_argument when the inlet
// temperature is missing or a limit is not a positive number (hLim, pMax) or
// not a number (tMax); the rest is checked by checkOptions.
Options optionsFor(const Settings& s);

}  // namespace talwen::thermal
