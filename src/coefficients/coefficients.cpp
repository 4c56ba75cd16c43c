#include "coefficients/coefficients.hpp"

#include <cmath>

namespace talwen::coefficients {

using pressure::K12;

WedgeFlow wedgeFlow(const Array2& P, const Array1& H, Array1& POM1, Array2& POM2, const Wedge& w, double DZ,
                    int NZ) {
    const int IFP = w.IFP, NFI = w.NFI;
    const double DFI = w.DFI;

    // Circumferential gradient on the wedge's first line (forward, three points)
    const double r = 1.0 / (DFI + DFI);
    for (int k = 1; k <= NZ; ++k)
        POM2(1, k) = (4.0 * P(IFP + 1, k) - 3.0 * P(IFP, k) - P(IFP + 2, k)) * r;

    // Inflow through that line: Couette part and pressure-driven part
    const double h = H(IFP);
    const double h3 = h * h * h;
    double T = 0.0;
    double S = 0.0;
    for (int k = 1; k <= NZ - 1; ++k) {
        T = T + (h3 * POM2(1, k) + h3 * POM2(1, k + 1)) * (0.5 * DZ);
        S = S + h * DZ;
    }
    // S is the film area of the line, so S − 0.5S leaves the Couette part S/2; the factor 2 counts
    // both bush halves.
    const double QCIRC = 2.0 * ((K12 * T + S) - 0.5 * S);

    // Axial gradient at the bush edge (backward, three points) and the
    // leakage density along the wedge
    const double s = 1.0 / (DZ + DZ);
    for (int m = 1; m <= NFI; ++m) {
        const int i = IFP + m - 1;
        // The minus sign reverses the backward difference taken from edge line NZ inwards; lines
        // NZ−1 and NZ−2 are read, so NZ must be at least 3.
        POM2(m, NZ) = -(4.0 * P(i, NZ - 1) - 3.0 * P(i, NZ) - P(i, NZ - 2)) * s;
        const double Hi = H(i);
        POM1(m) = K12 * POM2(m, NZ) * (Hi * Hi * Hi);
    }
    double U = 0.0;
    for (int m = 1; m <= NFI - 1; ++m) U = U + (POM1(m) + POM1(m + 1)) * (0.5 * DFI);
    const double QSIDE = 2.0 * U;
    return WedgeFlow{QCIRC, QSIDE};
}

double PREDKO(const Array2& P, const Array1& H, Array1& POM1, Array2& POM2, const Wedge& w, double DZ,
              int NZ) {
    const WedgeFlow f = wedgeFlow(P, H, POM1, POM2, w, DZ, NZ);
    // Takes the smaller flow; for example, inflow 0.8 and leakage 0.5 give 0.5.
    return f.inflow < f.sideLeakage ? f.inflow : f.sideLeakage;
}

double TARCIE(const Array2& P, const Array1& H, Array2& POM2, Array1& POM5, const Wedge& w,
              int NZ) {
    const int IFP = w.IFP, IFK = w.IFK, NFI = w.NFI;
    const double DFI = w.DFI;
    const double r = 1.0 / (DFI + DFI);

    for (int k = 1; k <= NZ; ++k) {
        POM2(1, k) = (4.0 * P(IFP + 1, k) - 3.0 * P(IFP, k) - P(IFP + 2, k)) * r;
        // The last row IFK uses the mirrored backward difference, and the rows between use central
        // differences.
        POM2(NFI, k) = -(4.0 * P(IFK - 1, k) - 3.0 * P(IFK, k) - P(IFK - 2, k)) * r;
        for (int m = 2; m <= NFI - 1; ++m) {
            const int i = IFP + m - 1;
            POM2(m, k) = (P(i + 1, k) - P(i - 1, k)) * r;
        }
    }

    // Shear term 2/h + h dp/dphi, integrated around the wedge on each axial line
    for (int k = 1; k <= NZ; ++k) {
        double sum = 0.0;
        for (int m = 1; m <= NFI - 1; ++m) {
            const double h1 = H(IFP + m - 1);
            const double h2 = H(IFP + m);
            const double f1 = 2.0 / h1 + h1 * POM2(m, k);
            const double f2 = 2.0 / h2 + h2 * POM2(m + 1, k);
            sum = sum + (f1 + f2) * (0.5 * DFI);
        }
        POM5(k) = sum;
    }

    // ... and over the unit half width
    const double c = (1.0 / (NZ - 1)) * 0.5;
    double V = 0.0;
    for (int k = 1; k <= NZ - 1; ++k) V = V + (POM5(k) + POM5(k + 1)) * c;
    return 0.25 * V;
}

void perturbationSource(int motion, const Array2& P, const Array1& H, const Array1& DHQ,
                        const pressure::NodeCoefficients& c, const Wedge& w, double DZ, int NZ, Array2& R) {
    const int IFP = w.IFP, IFK = w.IFK;
    const double FIP = w.FIP, DFI = w.DFI;
    const double q = DFI / DZ;
    const double A0 = -2.0 * (q * q + 1.0);
    const double DFI2 = DFI * DFI;
    const double r = 1.0 / (DFI + DFI);

    R.fill(0.0);
    // Only interior rows get a source; R.fill leaves the first and last rows and line NZ at zero.
    for (int i = IFP + 1; i <= IFK - 1; ++i) {
        const int m = i - IFP + 1;
        const double phi = DFI * (i - IFP) + FIP;
        const double cphi = std::cos(phi);
        const double sphi = std::sin(phi);
        const double h = H(i);
        const double h3 = h * h * h;
        // Velocity motions 2 and 3 do not depend on P and are constant along k; motion 2 uses cos
        // φ and motion 3 uses sin φ.
        if (motion >= 2) {
            // Squeeze sources of the velocity perturbations
            const double s = (motion == 2 ? cphi : sphi) * DFI2 / (h3 * A0 * K12);
            for (int k = 1; k <= NZ - 1; ++k) R(m, k) = s;
            continue;
        }
        const double hp = DHQ(i);
        const double wi = c.WI(i);
        for (int k = 1; k <= NZ - 1; ++k) {
            const double gr = (P(i + 1, k) - P(i - 1, k)) * r;
            const double T1 = -3.0 * (A0 * wi / DFI2 - gr * hp / h) / h;
            const double T2 = -0.5 / (h3 * K12) - 3.0 * gr / h;
            R(m, k) = motion == 0 ? (T1 * (-cphi) + T2 * sphi) * DFI2 / A0
                                  : (T1 * (-sphi) + T2 * (-cphi)) * DFI2 / A0;
        }
    }
}

Outcome perturbedForce(const Array2& P, const pressure::NodeCoefficients& c, const Array2& R, const Wedge& w,
                       double DZ, const pressure::SolverLimits& lim, Array2& PS, Array1& POM1,
                       double& forceX, double& forceY, long long* nodeUpdates, pressure::Crew* crew) {
    const int NZ = lim.NZ;
    // every motion starts from a cleared field
    for (int k = 1; k <= NZ; ++k)
        for (int m = 1; m <= w.NFI; ++m) PS(m, k) = 0.0;
    const Outcome o = pressure::SOR1(P, c, R, w, lim, PS, nodeUpdates, crew);
    // If the solve fails, forceX and forceY keep the values the caller set.
    if (!o.completed()) return o;
    pressure::NOSNO1(PS, POM1, w, DZ, NZ, forceX, forceY);
    return o;
}

void storeMotion(WedgeCoefficients& out, int motion, double forceX, double forceY) {
    // Motions 0 and 1 fill stiffness, 2 and 3 damping, and motion % 2 picks the column; for
    // example, motion 3 sets D12 = forceX and D22 = forceY.
    Matrix2& m = motion < 2 ? out.stiffness : out.damping;
    const auto column = static_cast<std::size_t>(motion % 2);
    m[0][column] = forceX;
    m[1][column] = forceY;
}

Outcome DYNPER(const Array2& P, const Array1& H, const Array1& DHQ, const pressure::NodeCoefficients& c,
               const PerturbationArrays& a, const Wedge& w, double DZ, const pressure::SolverLimits& lim,
               WedgeCoefficients& out, long long* nodeUpdates) {
    // The order RX, RY, RXP, RYP matches motions 0..3 and therefore the columns storeMotion fills.
    Array2* sources[kMotions] = {&a.RX, &a.RY, &a.RXP, &a.RYP};
    for (int n = 0; n < kMotions; ++n) perturbationSource(n, P, H, DHQ, c, w, DZ, lim.NZ, *sources[n]);

    // Motions X, Y, Ẋ, Ẏ: the x and y force of each.
    out = WedgeCoefficients{};
    for (int n = 0; n < kMotions; ++n) {
        double forceX = 0.0, forceY = 0.0;
        const Outcome o = perturbedForce(P, c, *sources[n], w, DZ, lim, a.PS, a.POM1, forceX, forceY,
                                         nodeUpdates);
        // If a solve fails, DYNPER returns at once; `out` then holds the columns stored so far and
        // zeros elsewhere.
        if (!o.completed()) return o;
        storeMotion(out, n, forceX, forceY);
    }
    return Outcome{};
}

}  // namespace talwen::coefficients
