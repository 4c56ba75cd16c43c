// The named results of an operating point: dimensionless as the formulas
// produce them, in engineering units as the reports print them, the film
// field of every wedge, and the dynamics of the rotor on the film.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "model/array.hpp"
#include "model/derived.hpp"
#include "model/outcome.hpp"

namespace talwen {

// A 2 × 2 coefficient matrix, m[i][j] the force in direction i (x, y) per
// motion in direction j. The reports print C11, C21, C12, C22.
using Matrix2 = std::array<std::array<double, 2>, 2>;

// The eight coefficients in the order the reports and tables print them:
// C11, C21, C12, C22, D11, D21, D12, D22.
inline std::array<double, 8> reportOrder(const Matrix2& stiffness, const Matrix2& damping) {
    return {stiffness[0][0], stiffness[1][0], stiffness[0][1], stiffness[1][1],
            damping[0][0],   damping[1][0],   damping[0][1],   damping[1][1]};
}

// The film's results summed over the wedges, dimensionless (forces in F0/AL4
// ... as the formulas leave them; the factors of Scales and 1/AL4 make them
// engineering units).
struct FilmResults {
    double WX = 0, WY = 0;  // film force on the journal
    double friction = 0;    // friction force, power-loss integral (GM)
    double flow = 0;        // oil flow (QC)
    double inflow = 0;      // oil entering the wedges, summed (through the first line, or the side leakage when larger)
    double sideLeakage = 0; // leakage through the bush edges, summed
    Matrix2 stiffness{};    // C11 C12 / C21 C22
    Matrix2 damping{};      // D11 D12 / D21 D22
    double PMAX = 0;        // peak pressure [P0]
    double HMIN = 0;        // minimum film [CR]
};

// Oil flow of each wedge (NKL = 1 .. LKL, element 0 unused), dimensionless.
struct WedgeFlows {
    std::array<double, 5> film{};    // the smaller of the inflow at the wedge's start and its side leakage
    std::array<double, 5> groove{};  // delivered by the groove in front of the wedge
};

// One elliptic forced orbit (journal centre or rotor centre): x = A sin θ +
// B cos θ, y = C sin θ + D cos θ. Lengths in radial clearances, angles in
// degrees.
struct Orbit {
    double AEL = 0, BEL = 0;  // semi-major and semi-minor axis
    double GEL = 0, CEL = 0;  // inclination of the major axis, focal distance
    double XA = 0, YA = 0;    // end of the major axis
    double A = 0, B = 0, C = 0, D = 0;  // amplitudes
    double FITALO = 0;   // polar angle of the orbit point at θ = 0
    double FITAL1O = 0;  // ... at θ = 10° (the sense of travel)
    double TALM = 0;     // phase θ of the major axis
    double FIX = 0, FIY = 0;  // phases of the x and y motion
};

// Stability limit, free-vibration roots and forced orbits.
struct DynamicsResult {
    double OMOGR = 0;    // stability limit, dimensionless speed OMEGAGR/OMEGA0
    double OMEGAGR = 0;  // stability limit [rad/s]; negative: no real limit
    double OMEGA0 = 0;   // reference frequency sqrt(g/CR) [rad/s]
    double OMB = 0;      // OMEGA / OMEGA0
    int M = 0;           // degree of the characteristic polynomial (4 or 6)
    std::array<double, 7> RR{};  // roots, 1-based: decay rate u/OMEGA
    std::array<double, 7> RI{};  // frequency v/OMEGA
    int IER = 0;                 // root finder's code, 0 = all roots found
    // Record H as printed in the trajectory header
    double RA = 0, RB = 0, KLA = 0, KOM = 0, FIOdeg = 0, MI = 0, RG = 0;
    Orbit journal;               // journal-centre orbit
    std::optional<Orbit> rotor;  // rotor-centre orbit (flexible rotor under a rotating load)
};

// The film of one wedge at the operating point: its lines (local 1 .. NFI,
// at angle(m)) and axial lines (1 = mid-plane .. NZ = bush edge, at z(j)).
struct FilmField {
    int wedge = 0;              // NKL
    double FIP = 0, FIK = 0;    // start and end angle [rad]
    double DFI = 0;             // angle between lines [rad]
    std::vector<double> angle;  // angle of each line [rad]
    std::vector<double> z;      // axial position from the mid-plane [journal radii]
    Array2 pressure;            // [P0], line × axial line
    Array1 film;                // film thickness [CR] of each line
};

// The results as the reports print them, in engineering units.
struct OperatingResults {
    double eps = 0;          // eccentricity ratio [-] (EPS)
    double gamDeg = 0;       // angle of the journal centre [deg] (GAM)
    double fiDeg = 0;        // direction of the load the film carries [deg] (FI)
    double powerLoss = 0;    // [kW] (GM)
    double oilFlow = 0;      // [m³/s] (QC)
    double pmax = 0;         // peak pressure [Pa] (PMAX)
    double hmin = 0;         // minimum film thickness [m] (HMIN)
    double inflow = 0;       // [m³/s] entering the wedges: through each wedge's first line, or its side
                             // leakage when that is larger (then oil enters at its last line too). Not in the reports.
    double sideLeakage = 0;  // [m³/s] out through the bush edges (not in the reports)
    // [m] the thinnest film of the bore at the operating point before the
    // floor HGRW raises it (HMIN shows the floor); negative when EPS >= 1
    // puts the journal through the bore. Not in the reports.
    double filmMinimum = 0;
    double forceX = 0;       // film force x [N] (WX)
    double forceY = 0;       // film force y [N] (WY)
    double SOZ = 0;          // load number of the static load WZ/F0 [-]
    double SO = 0;           // load number of the film force [-]
    Matrix2 stiffness{};     // [N/m] (C11 C12 / C21 C22)
    Matrix2 damping{};       // [N·s/m] (D11 D12 / D21 D22)
};

// The threads the pressure solutions of a calculation ran on: the most at
// once, the most on one wedge solution as a crew (1: no crew), and whether
// crews were given up because they did not pay.
struct SolveUse {
    unsigned threads = 1;
    unsigned largestCrew = 1;
    bool crewsStopped = false;
};

// The most of each: what several calculations used.
inline SolveUse combined(const SolveUse& a, const SolveUse& b) {
    return SolveUse{a.threads > b.threads ? a.threads : b.threads,
                    a.largestCrew > b.largestCrew ? a.largestCrew : b.largestCrew, a.crewsStopped || b.crewsStopped};
}

// How the equilibrium of a fixed bore was searched (analysis/diad.hpp):
//   Classic    the step search alone
//   Continued  the step search used its ISOM evaluations; the Newton search
//              went on from its last point and found the equilibrium
//   Newton     the Newton search from the start position
enum class EquilibriumFoundBy { Classic, Continued, Newton };

// What the search took: the step search's evaluations and the Newton
// search's (its film-force evaluations; each Newton step also solves the
// perturbations of the stiffness once).
struct EquilibriumSearch {
    EquilibriumFoundBy foundBy = EquilibriumFoundBy::Classic;
    int classicEvaluations = 0;
    int newtonEvaluations = 0;
    int newtonSteps = 0;  // stiffness solutions made for the Newton steps
};

// "classic", "continued" or "newton".
inline const char* name(EquilibriumFoundBy how) {
    switch (how) {
        case EquilibriumFoundBy::Continued:
            return "continued";
        case EquilibriumFoundBy::Newton:
            return "newton";
        case EquilibriumFoundBy::Classic:
            break;
    }
    return "classic";
}

struct TiltingPadPoint;

// Everything one operating-point calculation yields.
struct OperatingPoint {
    Outcome outcome;             // completed, or where and why it stopped
    Derived derived;             // the quantities it was computed from
    double EPS = 0;              // operating point: eccentricity ratio
    double GAM = 0;              // ... angle of the journal centre [rad]
    double FI = 0;               // direction of the carried load [rad]
    double SO = 0;               // load number of the film force
    int evaluations = 0;         // film-force evaluations made (ISO)
    EquilibriumSearch search;    // how the equilibrium was searched (fixed bores)
    long long nodeUpdates = 0;   // node updates of all pressure solutions
    bool floorInFinalFilm = false;  // the film fell below HGR in the final evaluation
    SolveUse solveUse;           // the threads its pressure solutions ran on
    FilmResults film;            // dimensionless sums
    DynamicsResult dynamics;
    std::vector<FilmField> wedges;  // of a tilting-pad bearing: its pads, in the bearing's P0 and CR
    OperatingResults results;    // engineering units
    // A tilting-pad bearing: every pad and the full coefficients (the
    // reduced ones are `results.stiffness`, `results.damping`); null for a
    // fixed bore.
    std::shared_ptr<const TiltingPadPoint> tiltingPads;
};

}  // namespace talwen
