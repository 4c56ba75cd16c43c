// The values of one data set, as read: engineering units, angles in degrees.
// The field names are the item names of the data set, so that a message, a
// JSON key or a Python attribute can name an item as the user wrote it.
#pragma once

#include <array>

namespace talwen {

// Most wedges a bearing may have.
inline constexpr int kMaxWedges = 4;

// Most pads a tilting-pad bearing may have.
inline constexpr int kMaxPads = 12;

// Per-pad tables are indexed by the pad number 1 .. NPAD; element 0 is unused.
using PadTable = std::array<double, kMaxPads + 1>;

// Per-wedge tables are indexed by the wedge number NKL = 1 .. 4; element 0
// is unused.
struct DataSet {
    // Record A: load, start position, lubricant
    double WZ = 0;    // static load [N]
    double ALFW = 0;  // direction of the load [deg]
    double EPS = 0;   // start eccentricity ratio [-]
    double GAM = 0;   // start angle of the journal centre [deg]
    double TEMP = 0;  // oil temperature [°C] (viscosity law only)
    double ETA = 0;   // dynamic viscosity [Pa·s] (when ILEP = 0)
    int ILEP = 0;     // viscosity law: 0 = ETA as given, 2 or other = oil law at TEMP

    // Record B: geometry and speed
    double OBR = 0;  // speed [rpm]
    double D = 0;    // journal diameter [m]
    double L = 0;    // bearing length [m]
    double BR = 0;   // axial length of the supply grooves [m]
    double CR = 0;   // radial clearance [m]
    int LKL = 0;     // number of wedges (1 .. 4)

    // Records C, D, E: wedges
    std::array<double, 5> FIPW{};  // start angle of each wedge [deg]
    std::array<double, 5> FIKW{};  // end angle of each wedge [deg]
    std::array<double, 5> XSW{};   // bore-centre displacement x of each wedge [CR]
    std::array<double, 5> YSW{};   // bore-centre displacement y of each wedge [CR]
    std::array<int, 5> NPFI{};     // circumferential grid intervals of each wedge (even)

    // Record F: grid and iteration control
    int NPZ = 0;      // axial grid intervals of the half bush (even)
    double TOL = 0;   // relative tolerance of the pressure solvers [-]
    int IMAX = 0;     // sweep limit of one pressure solution
    double DOKW = 0;  // equilibrium tolerance, a fraction of the load [-]
    int ISOM = 0;     // limit of the equilibrium iterations
    double DXY0 = 0;  // first step of the equilibrium search [CR]
    int IDRUK = 0;    // 0 = iteration rows on the console only, else also in .SLD

    // Record G: supply and limits
    double PZW = 0;   // supply pressure [Pa]
    double RO = 0;    // oil density [kg/m³]
    double KPAR = 0;  // quadratic loss coefficient of the groove flow [-]
    double HGRW = 0;  // floor of the film thickness [m]

    // Record H: rotor and excitation
    double RA = 0;   // amplitude of a one-directional harmonic load [static load]
    double RB = 0;   // amplitude of a rotating load (unbalance) [static load]
    double KOM = 0;  // printed in .DYN; takes the place of KLA when KLA = 0
    double KLA = 0;  // excitation frequency / shaft angular speed [-]
    double FIO = 0;  // direction of the one-directional load [deg]
    double RG = 0;   // rotor-mass factor of the forced orbit [-]
    double MI = 0;   // rotor flexibility parameter [-]; 0 = rigid rotor

    // Tilting pads: the block after record H. NPAD = 0 (every classic data
    // set) is a fixed bore described by records C .. E; NPAD = 1 .. 12 makes
    // the bearing a tilting-pad bearing whose pads take the place of the
    // wedges. CR is then the assembled clearance c_b.
    int NPAD = 0;
    PadTable PADARC{};  // arc of each pad [deg]
    PadTable PIVOT{};   // angle of each pad's pivot [deg], in the frame of every angle
    PadTable POFF{};    // pivot offset: fraction of the arc from the leading edge [-]
    PadTable PRELD{};   // preload m = 1 - c_b/c_p of each pad [-], 0 <= m < 1
    PadTable PADJ{};    // mass moment of inertia of each pad about its pivot [kg·m²]
    std::array<int, kMaxPads + 1> NPFIP{};  // circumferential grid intervals of each pad (even)
    // Optional record K: radial stiffness of each pad's pivot [N/m] along
    // its pivot line; 0 = a rigid pivot (the default, and every data set
    // without record K).
    PadTable PIVK{};
    double WHIRL = 1;   // whirl frequency / shaft speed of the reduced coefficients [-]
};

}  // namespace talwen
