// The values of one data set, as read (engineering units, angles in degrees).
#pragma once

#include <array>

namespace talwen {

// Per-wedge tables are indexed by the wedge number NKL = 1 .. 4; element 0
// is unused.
struct DataSet {
    // Record A: load, start position, lubricant
    double WZ = 0;    // load [N]
    double ALFW = 0;  // load direction [deg]
    double EPS = 0;   // start eccentricity ratio
    double GAM = 0;   // start attitude angle [deg]
    double TEMP = 0;  // oil temperature [C]
    double ETA = 0;   // viscosity [Pa s]
    int ILEP = 0;     // viscosity law switch

    // Record B: geometry and speed
    double OBR = 0;  // speed [rpm]
    double D = 0;    // journal diameter [m]
    double L = 0;    // bearing length [m]
    double BR = 0;   // axial groove length [m]
    double CR = 0;   // radial clearance [m]
    int LKL = 0;     // number of wedges

    // Records C, D, E: wedges
    std::array<double, 5> FIPW{};  // start angle [deg]
    std::array<double, 5> FIKW{};  // end angle [deg]
    std::array<double, 5> XSW{};   // bore-centre displacement x [CR]
    std::array<double, 5> YSW{};   // bore-centre displacement y [CR]
    std::array<int, 5> NPFI{};     // circumferential intervals

    // Record F: grid and iteration control
    int NPZ = 0;
    double TOL = 0;
    int IMAX = 0;
    double DOKW = 0;
    int ISOM = 0;
    double DXY0 = 0;
    int IDRUK = 0;

    // Record G: supply and limits
    double PZW = 0;   // supply pressure [N/m2]
    double RO = 0;    // density [kg/m3]
    double KPAR = 0;  // quadratic loss coefficient of the groove flow
    double HGRW = 0;  // limit film thickness [m]

    // Record H: rotor and excitation
    double RA = 0;
    double RB = 0;
    double KOM = 0;
    double KLA = 0;
    double FIO = 0;  // [deg]
    double RG = 0;
    double MI = 0;
};

}  // namespace talwen
