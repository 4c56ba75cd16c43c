// The thermo-hydrodynamic state of a fixed-bore bearing: film temperature,
// viscosity, pressure, bush and journal temperatures and the journal position
// iterated to one state.
//
// One state is reached by two nested loops:
//  - inner: at a frozen viscosity field, the journal centre by Newton steps
//    on the force balance (the film force of every wedge, solveViscous, with a
//    Jacobian by finite differences), each pressure solve warm-started from the
//    last field;
//  - outer: at that position, the film temperature of each wedge in the
//    direction of rotation (film_energy.hpp) with the inlet temperature mixed
//    at its groove, the bush (bush_conduction.hpp) and the journal temperature
//    from its own heat balance; the temperature that sets the viscosity is
//    under-relaxed, T ← T + r (T_new − T).
// It ends when the largest temperature change of an outer step is below the
// tolerance with the force balanced; otherwise it says which loop did not
// settle.
//
// Mixing at a groove (mass and energy): the wedge draws Q_in at its first
// line; the oil leaving the wedge before it, Q_out at T_out, is carried over
// by the fraction lambda (at most what the wedge draws), the supply makes up
// the rest at T_supply:
//     Q_carried = min(lambda·Q_out, Q_in),   Q_supply = Q_in − Q_carried,
//     T_in = (Q_supply·T_supply + Q_carried·T_out)/Q_in.
// The supply flow the bearing needs is Σ Q_supply over the grooves.
#pragma once

#include <string>
#include <vector>

#include "model/array.hpp"
#include "model/data_set.hpp"
#include "thermal/film_energy.hpp"
#include "thermal/lubricant.hpp"

namespace talwen::thermal {

// Hot-oil carry-over at a groove: the fraction of the oil leaving a wedge that
// enters the next with the supply oil. Measured groove mixing coefficients
// lie between about 0.4 and 0.8 (the range gathered in issue 33); the middle
// of that range is the default.
inline constexpr double kDefaultCarryOver = 0.6;

// Thermal conductivity of mineral oils [W/(m K)]: 0.12 to 0.14 at bearing
// temperatures.
inline constexpr double kOilConductivity = 0.13;

struct ThdSettings {
    Walls walls = Walls::Conducting;
    double supplyTemperature = 40.0;  // [C]
    double carryOver = kDefaultCarryOver;
    double oilConductivity = kOilConductivity;
    // The bush (conducting walls): outer radius (0: twice the bore radius),
    // conductivity (default: steel, 50 W/(m K)), heat transfer coefficient at
    // its back (default 80 W/(m2 K), a housing in still air with some oil
    // mist) to the ambient (NaN: the supply temperature).
    double bushOuterRadius = 0;
    double bushConductivity = 50.0;
    double outerCoefficient = 80.0;
    double ambient = -1.0e300;
    int bushCells = 180;
    int bushRings = 9;
    double tolerance = 0.01;      // [K]
    int maxOuter = 200;
    double relaxation = 0.5;
};

struct ThdState {
    bool converged = false;
    std::string reason;          // why not, when not
    int outerIterations = 0;
    double EPS = 0, GAMdeg = 0;  // journal centre found
    double forceX = 0, forceY = 0;  // film force [N]
    double maxFilm = 0;             // hottest film temperature [C]
    double maxBore = 0;             // hottest bore (babbitt) temperature [C]
    double maxBoreAngleDeg = 0;     // where [deg, the data set's frame]
    int maxBoreWedge = 0;
    double journal = 0;             // journal temperature [C]
    double supplyFlow = 0;          // the supply the grooves need [m3/s]
    double sideLeakage = 0;         // [m3/s]
    double dissipation = 0;         // power loss of the film [W]
    double toBack = 0;              // heat leaving through the bush [W]
    std::vector<double> boreAngleDeg, boreTemperature;  // the bore round the mid-plane, per bush cell
    Array2 T, p;                    // film temperature [C] and pressure [Pa] (global lines, NZ)
};

// The THD state of the fixed-bore data set `ds` (ILEP, ETA and TEMP not used:
// the oil is `oil`), starting from its EPS and GAM.
ThdState solveThd(const DataSet& ds, const Lubricant& oil, const ThdSettings& settings);

}  // namespace talwen::thermal
