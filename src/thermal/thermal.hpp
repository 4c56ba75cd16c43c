// Operating temperature of the oil film by a global heat balance, and design
// checks of the operating point at that temperature.
//
// The power loss P of the film heats the oil that flows through the bearing:
//     T_out = T_in + k P / (rho c_p Q),      T_eff = (T_in + T_out) / 2,
// with Q the oil flow of the operating point (QC: the hydrodynamic flow of
// every wedge plus the pressure-fed flow of the supply grooves, the oil that
// passes through the bearing) and k the fraction of the heat the oil carries
// away (the rest leaves through journal and housing). The viscosity is taken at
// T_eff; the operating point is computed again, until the heat balance gives
// back the temperature the viscosity was taken at.
//
// The operating point itself is not computed here: the caller passes a
// function that computes one point from a data set (the data set's own start
// position, ETA set, ILEP = 0), so that this code does not depend on where
// and how the point is computed.
#pragma once

#include <functional>
#include <optional>
#include <string>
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
};

// Computes the operating point of a data set; a calculation that ends early
// is a summary with completed = false and its reason.
using PointFunction = std::function<PointSummary(const DataSet&)>;

// Default minimum film thickness [m] for a journal diameter D [m]: the
// limit of well run-in bearings with finely finished journals used by the
// hydrodynamic plain-bearing calculation standards (ISO 7902-3):
// 3 um up to D = 63 mm, 4 um to 160 mm, 6 um to 400 mm, 8 um to 1000 mm,
// 10 um above.
double defaultMinimumFilm(double D);

inline constexpr double kDefaultMaxTemperatureC = 100.0;   // outlet [C]
inline constexpr double kDefaultMaxSpecificLoadPa = 5e6;   // W/(L D) [Pa], white metal

struct Limits {
    std::optional<double> minimumFilm_m;          // empty: defaultMinimumFilm(D)
    double maxOutletC = kDefaultMaxTemperatureC;  // oil outlet temperature
    double maxSpecificLoad_Pa = kDefaultMaxSpecificLoadPa;
};

struct Options {
    double inletC = 40;        // oil supply temperature [C]
    double heatToOil = 1.0;    // fraction of the power loss carried away by the oil, 0 < k <= 1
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
    Limits limits;
};

// One operating-point calculation of the iteration.
struct Iteration {
    int number = 0;              // 1, 2, ...
    double effectiveC = 0;       // temperature the viscosity was taken at
    double viscosity = 0;        // [Pa s]
    double density = 0;          // [kg/m3]
    PointSummary point;
    double outletC = 0;          // heat balance at this point
    double balanceEffectiveC = 0;  // (T_in + T_out) / 2
    double change = 0;           // balanceEffectiveC - effectiveC [K]
};

// The names of the design checks, in the order designChecks gives them.
inline constexpr const char* kCheckNames[] = {"minimum_film", "outlet_temperature", "specific_load", "stability"};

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
};

// The data set at temperature T: ETA = viscosity(T), RO = density(T), ILEP = 0.
DataSet atTemperature(const DataSet& ds, const Lubricant& lubricant, double celsius);

// Refuses (std::invalid_argument, one line naming the value) options out of
// range or a viscosity or density at the inlet temperature that is not
// positive and finite.
void checkOptions(const Lubricant& lubricant, const Options& options);

// Iterates the effective temperature from the inlet temperature. Refuses
// what checkOptions refuses.
ThermalResult solve(const DataSet& ds, const Lubricant& lubricant, const Options& options,
                    const PointFunction& computePoint);

// The design checks of a point: minimum film, outlet temperature, mean
// specific load W/(L D), stability (running speed against OMEGAGR, or the
// roots at the running speed when OMEGAGR is not a real speed).
std::vector<Check> designChecks(const DataSet& ds, const PointSummary& point, double outletC,
                                const Limits& limits);

}  // namespace talwen::thermal
