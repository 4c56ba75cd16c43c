// The results of a tilting-pad bearing at its operating point: each pad's
// tilt, load and film, the journal position and the stiffness and damping,
// full (journal and every pad's tilt) and reduced to the journal alone.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "model/outcome.hpp"
#include "model/results.hpp"

namespace talwen {

// A square matrix stored by rows, n × n.
struct SquareMatrix {
    int n = 0;
    std::vector<double> a;
    SquareMatrix() = default;
    explicit SquareMatrix(int size) : n(size), a(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0.0) {}
    double& operator()(int i, int j) { return a[static_cast<std::size_t>(i * n + j)]; }
    double operator()(int i, int j) const { return a[static_cast<std::size_t>(i * n + j)]; }
};

// One pad at the operating point, in engineering units.
struct PadResult {
    int pad = 0;                  // pad number 1 .. NPAD
    double leadingEdgeDeg = 0;    // angle of the leading edge [deg]
    double trailingEdgeDeg = 0;   // angle of the trailing edge [deg]
    double pivotDeg = 0;          // angle of the pivot [deg]
    double padClearance = 0;      // machined clearance c_p [m]
    double tiltRad = 0;           // tilt about the pivot [rad], positive in the direction of rotation
    double pivotDeflection = 0;   // radial deflection of the pivot spring [m], outwards (0 for a rigid pivot)
    double loadN = 0;             // film force on the pad [N]
    double loadAngleDeg = 0;      // direction in which the film pushes the pad [deg]
    double pivotForceX = 0;       // force of the pad on its pivot, x [N]
    double pivotForceY = 0;       // ... y [N]
    double hmin = 0;              // minimum film [m]
    double hminAngleDeg = 0;      // where it lies [deg]
    double leadingEdgeFilm = 0;   // film at the leading edge [m]
    double trailingEdgeFilm = 0;  // film at the trailing edge [m]
    double pmax = 0;              // peak pressure [Pa]
    double momentNm = 0;          // film moment about the pivot [N·m] (zero at equilibrium)
    double momentResidual = 0;    // that moment / (pad load · arc length) [-], 0 for a pad that carries nothing
    bool carriesLoad = true;      // false: its film force is below 1e-9 of the load
    double powerLoss = 0;         // [kW]
    double oilFlow = 0;           // [m³/s]: the smaller of the inflow and the side leakage
    double inflow = 0;            // [m³/s] entering at the leading edge (or the side leakage when larger)
    double sideLeakage = 0;       // [m³/s] out through the pad's edges along the axis
    // The equivalent fixed wedge: the journal and the moved bore centre in
    // units of the pad clearance, as a data set writes them.
    double wedgeEps = 0, wedgeGamDeg = 0, wedgeBoreX = 0, wedgeBoreY = 0;
    FilmField field;              // pressure [P0 of the pad] and film [c_p]
    double pressureUnit = 0;      // P0 of the pad [Pa]
};

// The free vibration of a rigid rotor on the bearing with its pads: the
// roots s [1/s] of det(K + s·C − s²·M) = 0 over the full coordinates, M the
// rotor's mass on the journal and the pads' inertia (a coordinate without
// mass is of the first order). A mode decays as e^(Re s·t) and whirls at
// Im s.
struct RotorPadStability {
    bool computed = false;        // false: not asked for, or the system could not be formed (reason below)
    std::string reason;           // why not, when not computed
    double rotorMass = 0;         // [kg] on this bearing: the load / g
    int secondOrder = 0;          // coordinates with mass or inertia
    int firstOrder = 0;           // coordinates without (pads with PADJ = 0, radial pivot motions)
    std::vector<std::complex<double>> roots;  // every root with Im s ≥ 0, the least damped first [1/s]
    // The least damped mode (the smallest damping ratio).
    double growthRate = 0;        // Re s [1/s]: < 0 decays
    double whirlFrequency = 0;    // Im s [rad/s]
    double whirlRatio = 0;        // Im s / shaft angular speed
    double dampingRatio = 0;      // −Re s / |s|
    double logDecrement = 0;      // −2π·Re s / Im s (infinite for a root without whirl)
    bool stable = false;          // every root has Re s < 0
};

// A tilting-pad bearing at its operating point.
struct TiltingPadPoint {
    Outcome outcome;
    int iterations = 0;             // Newton steps of the journal position
    int padSolves = 0;              // static and perturbed pad evaluations made
    long long nodeUpdates = 0;      // of all the pads' pressure solutions
    SolveUse solveUse;              // the threads they ran on
    double eps = 0;                 // journal eccentricity / c_b [-]
    double gamDeg = 0;              // angle of the journal centre [deg]
    double attitudeDeg = 0;         // from the load line to the journal centre, in the direction of rotation [deg]
    double forceX = 0, forceY = 0;  // film force on the journal [N]
    double forceResidual = 0;       // |load + film force| / load [-] (0 when the load is 0)
    double powerLoss = 0;           // [kW]
    double oilFlow = 0;             // [m³/s]
    double inflow = 0;              // [m³/s] entering the pads, summed
    double sideLeakage = 0;         // [m³/s] out through the bush edges, summed
    double hmin = 0;                // [m]
    double pmax = 0;                // [Pa]
    double whirlRatio = 1;          // whirl frequency / shaft speed of the reduced coefficients
    Matrix2 stiffness{};            // reduced at the whirl frequency [N/m], as the fixed bores' C11 ..
    Matrix2 damping{};              // [N·s/m], as D11 ..
    // Full matrices over (x [m], y [m], tilt of pad 1 .. NPAD [rad], then
    // the radial motion [m] of each pad in radialPads): the derivatives of
    // (film force x, y [N], film moment on each pad about its pivot [N·m],
    // force on each of those pads along its pivot line [N], the pivot spring
    // included), in the sign of the fixed bores' coefficients.
    SquareMatrix fullStiffness;
    SquareMatrix fullDamping;
    std::vector<int> radialPads;     // pads on a pivot spring (PIVK > 0), in order
    std::vector<double> padInertia;  // [kg·m²] per coordinate after x, y (0 for a radial motion), for the reduction
    std::vector<PadResult> pads;
    RotorPadStability stability;
};

}  // namespace talwen
