#include "dynamics/dynamics.hpp"

#include <cmath>
#include <span>

#include "dynamics/dpolrt.hpp"
#include "dynamics/linset.hpp"
#include "dynamics/orbit.hpp"

namespace talwen::dynamics {

namespace {

// 9.81 m/s² and the rigid-rotor threshold on MI, both as the nearest
// single-precision values.
constexpr double G = 9.8100004196167;
constexpr double MI_RIGID = 1.0000000116860974e-07;
constexpr double ONE_180 = 1.0 / 180.0;

}  // namespace

DynamicsResult DYNAMIKA(const std::array<double, 17>& WYNIK, double RG, double SO, double KOM,
                        double KLA, double FIO, double RA, double RB, double MI, double CR,
                        double OMEGA, double AL4, LogSink& log) {
    DynamicsResult res;
    const double PI = 4.0 * std::atan(1.0);

    // Dimensionless speed and coefficients (force in F0, displacement in CR).
    const double OMEGA0 = std::sqrt(G / CR);
    const double OMB = OMEGA / OMEGA0;
    const double OMB2 = OMB * OMB;
    const double OMB4 = OMB2 * OMB2;
    const double c11 = WYNIK[5] / AL4, c21 = WYNIK[6] / AL4;
    const double c12 = WYNIK[7] / AL4, c22 = WYNIK[8] / AL4;
    const double d11 = WYNIK[9] / AL4, d21 = WYNIK[10] / AL4;
    const double d12 = WYNIK[11] / AL4, d22 = WYNIK[12] / AL4;
    const double DETC = c22 * c11 - c12 * c21;
    const double DETD = d22 * d11 - d12 * d21;
    const double KCD = ((d22 * c11 + d11 * c22) - d21 * c12) - d12 * c21;
    const double TRC = -c11 - c22;
    const double TRD = -d11 - d22;
    res.OMEGA0 = OMEGA0;
    res.OMB = OMB;

    // Stability limit: the speed at which the free whirl neither grows nor
    // decays. A negative Z has no real speed and is shown as a negative one.
    const double TRD2 = TRD * TRD;
    const double Z = (DETD * KCD * TRD2) /
                     ((KCD * KCD - TRD * KCD * TRC + TRD2 * DETC) * (KCD * MI + SO * TRD));
    res.OMOGR = (Z < 0.0) ? -std::sqrt(-Z) : std::sqrt(Z);
    res.OMEGAGR = OMEGA0 * res.OMOGR;

    // Characteristic polynomial of free vibration, ascending powers of λ.
    const double MI2 = MI * MI;
    std::array<double, 7> XW{};
    XW[0] = DETC;
    XW[1] = KCD;
    XW[2] = ((2.0 * DETC) * MI) * OMB2 + DETD + (TRC * SO) * OMB2;
    XW[3] = ((2.0 * MI) * KCD + TRD * SO) * OMB2;
    XW[4] = ((2.0 * MI) * DETD) * OMB2 + (SO * SO + MI2 * DETC + (MI * SO) * TRC) * OMB4;
    XW[5] = (MI2 * KCD + (MI * SO) * TRD) * OMB4;
    XW[6] = OMB4 * (MI2 * DETD);
    const int M = (std::fabs(MI) >= MI_RIGID) ? 6 : 4;
    std::array<double, 7> XR{};
    std::array<double, 6> RR{}, RI{};
    res.M = M;
    res.IER = DPOLRT(XW, XR, M, RR, RI);
    for (int i = 0; i < 6; ++i) {
        res.RR[static_cast<std::size_t>(i + 1)] = RR[static_cast<std::size_t>(i)];
        res.RI[static_cast<std::size_t>(i + 1)] = RI[static_cast<std::size_t>(i)];
    }

    // Forced orbit under the harmonic load.
    res.RA = RA;
    res.RB = RB;
    res.KLA = KLA;
    res.KOM = KOM;
    res.FIOdeg = FIO / (PI * ONE_180);
    res.MI = MI;
    res.RG = RG;

    const double k = (KLA == 0.0) ? KOM : KLA;
    const double k2 = k * k;
    const double DEN = 1.0 - (OMB2 * MI) * k2;
    const double ZM = (k2 * ((SO * RG) * OMB2)) / DEN;

    // Rows: x and y equations, each split into its sin θ and cos θ parts.
    // Columns: A, B, C, D, right-hand side; 4 rows per column.
    std::array<double, 20> AMT{};
    auto amt = [&](int i, int j) -> double& {
        return AMT[static_cast<std::size_t>((j - 1) * 4 + (i - 1))];
    };
    amt(1, 1) = -ZM - c11;
    amt(1, 2) = k * d11;
    amt(1, 3) = -c12;
    amt(1, 4) = k * d12;
    amt(2, 1) = -(k * d11);
    amt(2, 2) = -ZM - c11;
    amt(2, 3) = -(k * d12);
    amt(2, 4) = -c12;
    amt(3, 1) = -c21;
    amt(3, 2) = k * d21;
    amt(3, 3) = -ZM - c22;
    amt(3, 4) = k * d22;
    amt(4, 1) = -(k * d21);
    amt(4, 2) = -c21;
    amt(4, 3) = -(k * d22);
    amt(4, 4) = -ZM - c22;
    if (RA != 0.0) {
        // One-directional load along FIO.
        amt(1, 5) = ((RA * SO) * std::cos(FIO)) / DEN;
        amt(2, 5) = 0.0;
        amt(3, 5) = ((SO * RA) * std::sin(FIO)) / DEN;
        amt(4, 5) = 0.0;
    } else {
        // Rotating load.
        amt(1, 5) = 0.0;
        amt(2, 5) = (SO * RB) / DEN;
        amt(3, 5) = (SO * RB) / DEN;
        amt(4, 5) = 0.0;
    }
    std::array<double, 4> X{};  // stays zero when the system has no solution
    LINSET(4, 5, AMT, X, log);

    // Direction of the last orbit point that had one; shared by both orbits.
    double kept_angle = 0.0;
    res.journal = orbit_ellipse(X[0], X[1], X[2], X[3], kept_angle);

    // Flexible rotor under unbalance: the rotor centre moves on an orbit of
    // its own.
    if (MI != 0.0 && RB != 0.0) {
        const double A = X[0] / DEN;
        const double B = (MI * RB + X[1]) / DEN;
        const double C = (MI * RB + X[2]) / DEN;
        const double D = X[3] / DEN;
        res.rotor = orbit_ellipse(A, B, C, D, kept_angle);
    }
    return res;
}

}  // namespace talwen::dynamics
