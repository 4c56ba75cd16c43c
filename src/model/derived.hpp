// The quantities derived from a data set before the calculation starts, in
// named groups. Each field says what it is and its unit; the name in
// brackets at the end of the comment is the one the formulas use, so that a
// routine can read `const double ZL = d.geometry.lengthRatio;` and then
// follow its equation letter by letter.
//
// Lengths are made dimensionless with the radial clearance CR (film
// thickness, bore displacements) or the journal radius R = D/2 (axial
// positions); forces with F0 and pressures with P0 (see Scales).
#pragma once

#include <array>

#include "model/data_set.hpp"

namespace talwen {

// Per-wedge tables below are indexed by the wedge number NKL = 1 .. LKL;
// element 0 is unused.
using WedgeTable = std::array<double, 5>;

struct Geometry {
    double diameter = 0;           // journal diameter [m] (D)
    double length = 0;             // bearing length [m] (L)
    double clearance = 0;          // radial clearance [m] (CR)
    double clearanceRatio = 0;     // relative clearance 2·CR/D [-] (WLUZ)
    double lengthRatio = 0;        // L/D, the half bush length in journal radii [-] (ZL)
    double fourLengthRatio = 0;    // 4·ZL, the force integral of the whole bush per F0 [-] (AL4)
    double grooveLengthRatio = 0;  // axial groove length / L [-] (RBL)
    int wedgeCount = 0;            // number of wedges [-] (LKL)
    WedgeTable wedgeStart{};       // start angle of each wedge [rad] (FIPW)
    WedgeTable wedgeEnd{};         // end angle of each wedge [rad] (FIKW)
    WedgeTable grooveWidth{};      // angular width of the groove in front of each wedge [rad] (FIRW)
    WedgeTable boreX{};            // bore-centre displacement x of each wedge [CR] (XSW)
    WedgeTable boreY{};            // bore-centre displacement y of each wedge [CR] (YSW)
};

struct Scales {
    double angularSpeed = 0;  // journal angular speed π·OBR/30 [rad/s] (OMEGA)
    double viscosity = 0;     // dynamic viscosity after the oil law [Pa·s] (ETA)
    double force = 0;         // force unit L·D·ETA·OMEGA/WLUZ² [N] (F0)
    double pressure = 0;      // pressure unit ETA·OMEGA/WLUZ² [Pa] (P0)
    double load = 0;          // static load [N] (WZ)
    double loadNumber = 0;    // dimensionless load WZ/F0 [-] (SOZ)
    double loadDirection = 0; // direction of the static load [rad] (ALFW)
    // Factors from the dimensionless results to the reported units.
    double powerLoss = 0;     // [kW] per friction result
    double flow = 0;          // [m³/s] per flow result, before 1/AL4
    double stiffness = 0;     // [N/m] per stiffness result, before 1/AL4
    double damping = 0;       // [N·s/m] per damping result, before 1/AL4
};

struct GridLayout {
    std::array<int, 5> intervals{};  // circumferential intervals of each wedge (NPFI)
    std::array<int, 5> lastLine{};   // last global circumferential line of each wedge (IFKW)
    int totalLines = 0;              // circumferential lines of all wedges (NFIT)
    int mostLines = 0;               // most lines of one wedge (NFIM)
    int axialLines = 0;              // axial lines of the half bush, NPZ + 1 (NZ)
};

struct IterationLimits {
    int sweepLimit = 0;              // sweep limit of a pressure solution (IMAX)
    double tolerance = 0;            // relative tolerance of the pressure solvers (TOL)
    int equilibriumLimit = 0;        // limit of the equilibrium iterations (ISOM)
    double equilibriumTolerance = 0; // force balance tolerance, fraction of the load (DOKW)
    double firstStep = 0;            // first step of the equilibrium search [CR] (DXY0)
    bool logIterations = false;      // iteration rows also go to the iteration log (IDRUK ≠ 0)
};

struct Supply {
    double pressure = 0;          // supply pressure / P0 [-] (PZ)
    double lossCoefficient = 0;   // quadratic loss coefficient of the groove flow [-] (KPAR)
    double inertiaNumber = 0;     // π·RO·OBR·CR²/(30·ETA), inertia of the groove flow [-] (REM)
    double grooveForceX = 0;      // force of the supply pressure on the grooves, x [F0·AL4] (WXG)
    double grooveForceY = 0;      // ... y (WYG)
    double filmFloor = 0;         // floor of the film thickness / CR [-] (HGR)
    double supplyPressurePa = 0;  // supply pressure [Pa] (PZW)
    double density = 0;           // oil density [kg/m³] (RO)
};

// Record H with the load direction in radians.
struct Rotor {
    double oneWayAmplitude = 0;    // one-directional harmonic load / static load (RA)
    double rotatingAmplitude = 0;  // rotating load / static load (RB)
    double frequencySubstitute = 0;// replaces KLA when KLA = 0 (KOM)
    double frequencyRatio = 0;     // excitation frequency / OMEGA (KLA)
    double oneWayDirection = 0;    // direction of the one-directional load [rad] (FIO)
    double massFactor = 0;         // rotor-mass factor of the forced orbit (RG)
    double flexibility = 0;        // rotor flexibility parameter, 0 = rigid (MI)
};

// Everything the calculation needs, derived once from a data set whose
// viscosity law has been applied.
struct Derived {
    Geometry geometry;
    Scales scales;
    GridLayout grid;
    IterationLimits limits;
    Supply supply;
    Rotor rotor;
    double startEps = 0;  // start eccentricity ratio [-] (EPS)
    double startGam = 0;  // start angle of the journal centre [rad] (GAM)
};

// The derived quantities of `ds`, with ds.ETA the viscosity to use.
Derived derive(const DataSet& ds);

// One wedge of the grid: its lines are the global circumferential lines
// IFP .. IFK, NFI of them, at the angles FIP + (k − IFP)·DFI.
struct Wedge {
    int NKL = 0;     // wedge number 1 .. LKL
    int NFI = 0;     // lines of the wedge
    double FIP = 0;  // start angle [rad]
    double FIK = 0;  // end angle [rad]
    double DFI = 0;  // angle between lines [rad]
    int IFP = 0;     // first global line
    int IFK = 0;     // last global line
};

Wedge wedge(const Derived& d, int NKL);

}  // namespace talwen
