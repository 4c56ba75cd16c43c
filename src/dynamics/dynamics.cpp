#include "dynamics/dynamics.hpp"

#include <cmath>
#include <span>

#include "dynamics/dpolrt.hpp"
#include "dynamics/linset.hpp"
#include "dynamics/orbit.hpp"
#include "model/constants.hpp"

namespace talwen::dynamics {

namespace {

// 9.81 m/s² and the rigid-rotor threshold on MI, both as the nearest
// single-precision values.
constexpr double kGravity = 9.8100004196167;
constexpr double kRigidMI = 1.0000000116860974e-07;
constexpr double kOneOver180 = 1.0 / 180.0;

}  // namespace

DynamicsResult DYNAMIKA(const Matrix2& stiffness, const Matrix2& damping, const Rotor& rotor, double SO,
                        double CR, double OMEGA, double AL4, EventSink& events) {
    DynamicsResult res;
    const double PI = kPi;
    const double RA = rotor.oneWayAmplitude, RB = rotor.rotatingAmplitude;
    const double KOM = rotor.frequencySubstitute, KLA = rotor.frequencyRatio;
    const double FIO = rotor.oneWayDirection, RG = rotor.massFactor, MI = rotor.flexibility;

    // Dimensionless speed and coefficients (force in F0, displacement in CR).
    const double OMEGA0 = std::sqrt(kGravity / CR);
    const double OMB = OMEGA / OMEGA0;
    const double OMB2 = OMB * OMB;
    const double OMB4 = OMB2 * OMB2;
    const double c11 = stiffness[0][0] / AL4, c21 = stiffness[1][0] / AL4;
    const double c12 = stiffness[0][1] / AL4, c22 = stiffness[1][1] / AL4;
    const double d11 = damping[0][0] / AL4, d21 = damping[1][0] / AL4;
    const double d12 = damping[0][1] / AL4, d22 = damping[1][1] / AL4;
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
    const int M = (std::fabs(MI) >= kRigidMI) ? 6 : 4;
    std::array<double, 7> XR{};
    std::array<double, 6> RR{}, RI{};
    res.M = M;
    res.IER = DPOLRT(XW, XR, M, RR, RI).code;
    for (int i = 0; i < 6; ++i) {
        res.RR[static_cast<std::size_t>(i + 1)] = RR[static_cast<std::size_t>(i)];
        res.RI[static_cast<std::size_t>(i + 1)] = RI[static_cast<std::size_t>(i)];
    }

    // Forced orbit under the harmonic load.
    res.RA = RA;
    res.RB = RB;
    res.KLA = KLA;
    res.KOM = KOM;
    res.FIOdeg = FIO / (PI * kOneOver180);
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
    if (!LINSET(4, 5, AMT, X).completed()) events.emit(SingularSystemMet{});

    // Direction of the last orbit point that had one; shared by both orbits.
    double keptAngle = 0.0;
    res.journal = orbitEllipse(X[0], X[1], X[2], X[3], keptAngle);

    // Flexible rotor under unbalance: the rotor centre moves on an orbit of
    // its own.
    if (MI != 0.0 && RB != 0.0) {
        const double A = X[0] / DEN;
        const double B = (MI * RB + X[1]) / DEN;
        const double C = (MI * RB + X[2]) / DEN;
        const double D = X[3] / DEN;
        res.rotor = orbitEllipse(A, B, C, D, keptAngle);
    }
    return res;
}

}  // namespace talwen::dynamics
