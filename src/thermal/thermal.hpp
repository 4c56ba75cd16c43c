// Operating temperature of the oil film by a global heat balance, and design
// checks of the operating point at that temperature.
//
// The power loss P of the film heats the oil. Two balances:
//  - Raimondi-Boyd (the default): the oil Q enters the film through the
//    wedges' first lines at T_1, the side leakage Qs leaves through the bush
//    edges at the mean film temperature T_1 + dT/2 and the rest leaves at the
//    trailing edges at T_1 + dT:
//        k P = rho c_p dT (Q - Qs/2),   T_eff = T_1 + dT/2,   T_out = T_1 + dT.
//    Without carry-over T_1 is the supply temperature; a fraction lambda of the
//    hot oil leaving the trailing edges that comes round again in the grooves
//    mixes with the supply oil, T_1 - T_in = a dT/(1 - a), a = lambda (Q - Qs)/Q.
//  - outflow: the oil QC that the program reports as passing through the
//    bearing carries the heat: T_out = T_in + k P/(rho c_p QC),
//    T_eff = (T_in + T_out)/2.
// k is the fraction of the heat the oil carries away (the rest leaves through
// journal and housing). The viscosity is taken at T_eff; the operating point
// is computed again, until the heat balance gives back the temperature the
// viscosity was taken at.
//
// The operating point itself is not computed here: the caller passes a
// function that computes one point from a data set (ETA set, ILEP = 0, the
// start position EPS, GAM of the data set or of the last equilibrium), so
// that this code does not depend on where and how the point is computed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/data_set.hpp"
#include "thermal/lubricant.hpp"

namespace talwen::thermal {

// What the heat balance and the checks need from one operating point.
struct PointSummary {
    bool completed = true;       // false: the calculation ended early, `reason` says why
    std::string reason;
    double GM_kW = 0;            // power loss [kW]
    double QC_m3_s = 0;          // oil flow [m3/s]
    double HMIN_m = 0;           // minimum film thickness [m]
    double PMAX_Pa = 0;          // peak pressure [N/m2]
    double OMEGAGR_rad_s = 0;    // stability limit; negative when the formula gives no real speed
    double maxRootReal = 0;      // largest real part of the roots of the characteristic equation
    bool rootsValid = false;     // the root finder succeeded
    double inflow_m3_s = 0;      // entering the wedges (OperatingResults::inflow)
    double sideLeakage_m3_s = 0; // out through the bush edges
    double filmMinimum_m = 0;    // the thinnest film of the bore before the floor HGRW (negative: EPS >= 1)
    bool filmAtFloor = false;    // the film fell below HGRW and was raised to it (HMIN shows the floor)
    double EPS = 0;              // the equilibrium found: eccentricity ratio
    double GAMdeg = 0;           // ... and angle of the journal centre [deg]
};

// Which flow carries the heat away (see the head of this file).
enum class HeatBalance { Outflow, RaimondiBoyd };

// "outflow" or "raimondi-boyd".
std::string_view name(HeatBalance balance);
// Reads those names; throws std::invalid_argument for anything else.
HeatBalance parseHeatBalance(std::string_view text);

// Computes the operating point of a data set; a calculation that ends early
// is a summary with completed = false and its reason.
using PointFunction = std::function<PointSummary(const DataSet&)>;

// Default minimum film thickness [m] for a journal diameter D [m]: the
// limit of well run-in bearings with finely finished journals used by the
// hydrodynamic plain-bearing calculation standards (ISO 7902-3):
// 3 um up to D = 63 mm, 4 um to 160 mm, 6 um to 400 mm, 8 um to 1000 mm,
// 10 um above.
double defaultMinimumFilm(double D);

// Trumpler's rule for the least minimum film [m]: 5 um plus 4e-5 of the
// journal diameter D [m] (0.0002 in + 0.00004 d in the inch original).
double trumplerMinimumFilm(double D);

// Which rule gives the least minimum film when no value is given.
enum class FilmRule { ByDiameter, Trumpler };

inline constexpr double kDefaultMaxTemperatureC = 100.0;   // outlet [C]
inline constexpr double kDefaultMaxSpecificLoadPa = 5e6;   // W/(L D) [Pa], white metal
// Highest mean specific load at start-up, with the journal resting on the
// bush (Trumpler: 300 psi) [Pa].
inline constexpr double kDefaultMaxStartupLoadPa = 2.07e6;

struct Limits {
    std::optional<double> minimumFilm_m;          // empty: by filmRule
    FilmRule filmRule = FilmRule::ByDiameter;
    double maxOutletC = kDefaultMaxTemperatureC;  // oil outlet temperature
    double maxSpecificLoad_Pa = kDefaultMaxSpecificLoadPa;
    // The start-up check W_start/(L D) <= limit, made when either is set:
    // the load at start-up [N] (default the data set's WZ) and the limit
    // (default kDefaultMaxStartupLoadPa).
    std::optional<double> startupLoad_N;
    std::optional<double> maxStartupLoad_Pa;
    bool startupCheck() const { return startupLoad_N.has_value() || maxStartupLoad_Pa.has_value(); }
};

// The least minimum film of the checks for a journal of diameter D [m].
double minimumFilmLimit(const Limits& limits, double D);

// Warnings on the heat balance of a converged point: a rise above this [K],
// a heat-carrying flow below this fraction of the inflow.
inline constexpr double kLargeRiseK = 30.0;
inline constexpr double kSmallHeatFlowFraction = 0.25;

struct Options {
    double inletC = 40;        // oil supply temperature [C]
    double heatToOil = 1.0;    // fraction of the power loss carried away by the oil, 0 < k <= 1
    HeatBalance heatBalance = HeatBalance::RaimondiBoyd;
    // Raimondi-Boyd only: fraction of the hot oil leaving the trailing edges
    // that comes round again with the supply oil, 0 <= lambda < 1.
    double carryOver = 0;
    double tolerance = 0.1;    // [K]
    int maxIterations = 30;
    // Temperature of the first calculation; empty: the inlet temperature.
    // A warmer start helps a viscous oil whose point at the inlet
    // temperature cannot be computed.
    std::optional<double> startC;
    // Largest rise of the temperature from one calculation to the next
    // before the solution is bracketed [K], and the highest temperature
    // tried [C]: the heat balance at a cold start can ask for absurd
    // temperatures, at which the oil laws mean nothing.
    double maxStepK = 50.0;
    double maxTemperatureC = 250.0;
    // Largest fall of the temperature from one calculation to the next
    // before the solution is bracketed [K]: a start above the solution does
    // not jump down to where the oil is too thick to compute.
    double maxStepDownK = 25.0;
    // A first calculation that ends early is tried again this much warmer
    // [K], at most warmerRetries times.
    double retryStepK = 20.0;
    int warmerRetries = 5;
    Limits limits;
};

// One operating-point calculation of the iteration.
struct Iteration {
    int number = 0;              // 1, 2, ...
    double effectiveC = 0;       // temperature the viscosity was taken at
    double viscosity = 0;        // [Pa s]
    double density = 0;          // [kg/m3]
    PointSummary point;          // point.completed false: this calculation ended early (point.reason)
    bool fromLastEquilibrium = false;  // started at the equilibrium of the previous calculation
    double heatFlow = 0;         // the flow that carries the heat [m3/s] (QC, or Q - Qs/2)
    double filmInletC = 0;       // temperature of the oil entering the film (with carry-over above T_in)
    double outletC = 0;          // heat balance at this point
    double balanceEffectiveC = 0;  // effective temperature of the heat balance
    double change = 0;           // balanceEffectiveC - effectiveC [K]
};

// The names of the design checks, in the order designChecks gives them.
inline constexpr const char* kCheckNames[] = {"minimum_film", "outlet_temperature", "specific_load", "stability"};
// The start-up check, made only when asked for (Limits::startupCheck), after those.
inline constexpr const char* kStartupCheckName = "startup_load";

struct Check {
    std::string name;      // one of kCheckNames
    std::string unit;      // of value, limit and margin
    bool upperLimit = false;  // value must stay below the limit (else above)
    double value = 0;
    double limit = 0;      // NaN for a stability check without a real limit speed
    double margin = 0;     // distance to the limit on the safe side (negative: violated)
    bool ok = false;
    std::string note;      // how the check was decided, when not by value and limit alone
};

struct ThermalResult {
    bool completed = false;   // every point computed (no calculation ended early)
    bool converged = false;
    std::string reason;       // why not converged or not completed
    double inletC = 0;
    double effectiveC = 0;    // temperature the final results are computed at
    double outletC = 0;       // heat balance at the final point
    double viscosity = 0;     // [Pa s] at effectiveC
    double density = 0;       // [kg/m3] at effectiveC
    std::vector<Iteration> iterations;
    DataSet pointData;        // the data set of the final point (ETA, RO set, ILEP = 0)
    PointSummary final;
    std::vector<Check> checks;  // when converged
    bool allChecksOk = false;
    HeatBalance heatBalance = HeatBalance::RaimondiBoyd;
    double heatFlow = 0;        // [m3/s] at the final point
    std::vector<std::string> warnings;  // on the converged point (large rise, small heat-carrying flow, film at the floor)
};

// The data set at temperature T: ETA = viscosity(T), RO = density(T), ILEP = 0.
DataSet atTemperature(const DataSet& ds, const Lubricant& lubricant, double celsius);

// Refuses (std::invalid_argument, one line naming the value) options out of
// range or a viscosity or density at the inlet temperature that is not
// positive and finite.
void checkOptions(const Lubricant& lubricant, const Options& options);

// The heat balance of one computed point at temperature T (outletC,
// balanceEffectiveC, change, heatFlow, filmInletC of `it` filled from
// it.point, it.density). Throws std::runtime_error when the heat-carrying
// flow is not positive.
void heatBalance(const Lubricant& lubricant, const Options& options, double T, Iteration& it);

// Iterates the effective temperature from the inlet temperature (or
// options.startC). Each calculation after the first starts the equilibrium
// search at the last equilibrium found (at the data set's start when that
// film touched the floor, and again from the data set's start when it ends
// early); a first calculation that ends early is tried again warmer; before
// the solution is bracketed the steps are bounded (maxStepK up, maxStepDownK
// down); a calculation that ends early later is tried again half way to the
// nearest temperature computed. Refuses what checkOptions refuses.
ThermalResult solve(const DataSet& ds, const Lubricant& lubricant, const Options& options,
                    const PointFunction& computePoint);

// The warnings on a converged result: a rise above kLargeRiseK, a
// heat-carrying flow below kSmallHeatFlowFraction of the inflow, a film at
// the floor HGRW.
std::vector<std::string> balanceWarnings(const DataSet& ds, const ThermalResult& result, const Options& options);

// The design checks of a point: minimum film, outlet temperature, mean
// specific load W/(L D), stability (running speed against OMEGAGR, or the
// roots at the running speed when OMEGAGR is not a real speed), and the
// start-up load when the limits ask for it. The film check takes the film the
// bore gives (filmMinimum_m) and fails a film that reached the floor HGRW.
std::vector<Check> designChecks(const DataSet& ds, const PointSummary& point, double outletC,
                                const Limits& limits);

}  // namespace talwen::thermal
