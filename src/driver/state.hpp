// The shared calculation state of one run: the common records, the
// quantities that only the driver keeps, and the work arrays.
#pragma once

#include <array>

#include "driver/array.hpp"
#include "driver/dataset.hpp"

namespace talwen {

// Per-wedge tables are indexed by the wedge number NKL = 1 .. 4 (element 0
// unused).
struct B1I {
    int LKL = 0;
    std::array<int, 5> NPFI{};
    std::array<int, 5> IFKW{};  // last global circumferential line of each wedge
    int NFIT = 0;               // circumferential lines over all wedges
    int NFIM = 0;               // most lines of one wedge
    int NZ = 0;                 // axial lines
    int ILEP = 0;
    int IDRUK = 0;
};

struct B1R {
    std::array<double, 5> FIPW{};  // [rad] after the driver's conversion
    std::array<double, 5> FIKW{};
    std::array<double, 5> FIRW{};  // groove width in front of the wedge [rad]
    std::array<double, 5> XSW{};
    std::array<double, 5> YSW{};
};

struct B2R {
    double ZL = 0;
    double RBL = 0;
    double SOZ = 0;
    double ALFW = 0;
    double PZ = 0;
    double KPAR = 0;
    double REM = 0;
    double HGR = 0;
    double SO = 0;
};

struct B3I {
    int IMAX = 0;
    int ISOM = 0;
};

struct B3R {
    double TOL = 0;
    double DXY0 = 0;
    double DOKW = 0;
    double FI = 0;
};

struct B4R {
    double PI = 0;
    double DEG = 0;
    double P0 = 0;
    double AL4 = 0;
    double F0 = 0;
    double WXG = 0;
    double WYG = 0;
};

struct TRA {
    double OMEGA = 0;
    double CR = 0;
    double KOM = 0;
    double KLA = 0;
    double FIO = 0;  // [rad]
    double RA = 0;
    double RB = 0;
    double RG = 0;
    double MI = 0;
};

struct CommonRecords {
    B1I b1i;
    B1R b1r;
    B2R b2r;
    B3I b3i;
    B3R b3r;
    B4R b4r;
    TRA tra;
};

// What the driver keeps for itself: the engineering quantities of the data
// set that the records do not hold, and the factors of the final scaling.
struct DriverQuantities {
    double WZ = 0, OBR = 0, D = 0, L = 0, BR = 0, ETA = 0, TEMP = 0, RO = 0, PZW = 0, HGRW = 0;
    double EPS = 0;  // start position in, operating point out
    double GAM = 0;  // [rad]
    double WLUZ = 0;
    // Scaling factors of the results
    double power = 0;      // GM [kW] per WYNIK(3)
    double flow = 0;       // QC [m3/s] per WYNIK(4)
    double stiffness = 0;  // [N/m] per WYNIK(5..8)
    double damping = 0;    // [N s/m] per WYNIK(9..12)
};

// The wedge being processed, recomputed from the records.
struct Wedge {
    int NKL = 0;
    int NFI = 0;  // lines of the wedge
    double FIP = 0;
    double FIK = 0;
    double DFI = 0;
    int IFP = 0;  // first global line
    int IFK = 0;  // last global line
};

Wedge wedge(const CommonRecords& rec, int NKL);

// The sixteen work arrays, allocated once from NFIT, NFIM and NZ.
struct WorkArrays {
    WorkArrays() = default;
    WorkArrays(int NFIT, int NFIM, int NZ);

    Array1 DI, EI, F1I, WI, H, DHQ, POM1, POM5;
    Array2 P, RX, RXP, RY, RYP, PS, PS1, POM2;
};

// Fills the common records and the driver's quantities from a data set whose
// viscosity law has already been applied (derivations 1 to 5).
void derive(const DataSet& ds, CommonRecords& rec, DriverQuantities& drv);

}  // namespace talwen
