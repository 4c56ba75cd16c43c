// Heat conduction in the bush of a fixed bore: steady, in the plane of the
// bore (radius r, angle theta), the temperature taken as one value along the
// axis (axially lumped: the bush is a ring of the bearing's length).
//
//     (1/r) ∂/∂r (r ∂T/∂r) + (1/r²) ∂²T/∂theta² = 0,   R_bore < r < R_outer,
//
//     bore:   −k_b ∂T/∂r = q(theta) = a(theta) − b(theta)·T_bore(theta)   (the film: film_energy.hpp's
//             bore heat, linear in the bore temperature, so the coupling is implicit at the bore)
//     back:   −k_b ∂T/∂r = h_o (T − T_ambient)                             (convection to the housing/air)
//
// Finite volumes on `cells` equal angles and `rings` radial nodes (bore and
// back on half cells), relaxed by point over-relaxation until the largest
// change of a sweep is below `tolerance`.
#pragma once

#include <vector>

namespace talwen::thermal {

struct Bush {
    double boreRadius = 0;    // [m]
    double outerRadius = 0;   // [m]
    double length = 0;        // axial length [m]
    double conductivity = 0;  // [W/(m K)]
    double outerCoefficient = 0;  // heat transfer coefficient at the back [W/(m2 K)]
    double ambient = 0;           // [C]
    int cells = 0;                // around the bore
    int rings = 0;                // radial nodes, bore to back (at least 2)
};

// The heat the film gives the bore of each cell [W] (over the whole length):
// heat(i) = source(i) − conductance(i)·T_bore(i).
struct BoreHeat {
    std::vector<double> source;
    std::vector<double> conductance;
};

struct BushTemperature {
    std::vector<double> T;  // cells × rings, ring-major: T[ring·cells + cell], ring 0 the bore [C]
    int sweeps = 0;
    bool converged = false;
    double toBack = 0;  // heat leaving at the back [W]
    double bore(int cell) const { return T[static_cast<std::size_t>(cell)]; }
};

// Solves the bush; `start` (same layout, or empty for the ambient) warms the sweeps.
BushTemperature solveBush(const Bush& bush, const BoreHeat& heat, const std::vector<double>& start,
                          double tolerance = 1e-7, int maxSweeps = 200000);

}  // namespace talwen::thermal
