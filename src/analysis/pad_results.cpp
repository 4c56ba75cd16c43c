/*
 * Turns each pad's last evaluation at the operating point into the bearing's reported results,
 * then builds its dynamics. padResults walks the pads in order, converting each pad's film,
 * forces, flows and friction into dimensional per-pad results and adding them to the bearing's
 * totals. padDynamics then assembles stiffness and damping over journal, tilt and pivot-spring
 * coordinates, reduces them to the journal at the whirl frequency and runs the rotor stability on
 * the full set. padDynamics reads tp.pads, so padResults must fill the same TiltingPadPoint from
 * the same evaluations first.
 */
#include <algorithm>
#include <cmath>

#include "analysis/pad_solve.hpp"
#include "analysis/tilting_pad.hpp"
#include "coefficients/coefficients.hpp"
#include "dynamics/pad_reduction.hpp"
#include "dynamics/rotor_pads.hpp"
#include "model/constants.hpp"

namespace talwen::analysis {

namespace {

// Pads count from 1: ds arrays such as PIVK and PADARC are indexed by the pad number itself, while
// ev, T and U are indexed by k−1.
std::size_t at(int k) { return static_cast<std::size_t>(k); }

// A pad whose film force is below this share of the load carries nothing
// (an unloaded pad of a bearing without preload: its film diverges).
constexpr double kUnloadedShare = 1e-9;

constexpr double kGravity = 9.81;  // [m/s²]: the rotor's mass is the load / g

}  // namespace

// (x, y) is the journal position in bore clearances; at the exact centre its angle falls back to
// ds.GAM.
void padResults(const DataSet& ds, const std::vector<PadEvaluation>& ev, double x, double y,
                const std::vector<double>& T, const std::vector<double>& U, double loadScale, TiltingPadPoint& tp) {
    const int N = ds.NPAD;
    tp.eps = std::hypot(x, y);
    tp.gamDeg = tp.eps > 0.0 ? wrapDeg(std::atan2(y, x) / kDeg) : wrapDeg(ds.GAM);
    // Folds the angle from ALFW into (−180, 180]: gamDeg 5 with ALFW 270 gives −265, which becomes
    // 95; gamDeg 350 with ALFW 10 gives 340, which becomes −20.
    double att = tp.gamDeg - ds.ALFW;
    att = std::fmod(att, 360.0);
    if (att > 180.0) att -= 360.0;
    if (att <= -180.0) att += 360.0;
    tp.attitudeDeg = att;
    // Starts huge so the first pad's film replaces it through std::min below.
    tp.hmin = 1e300;
    for (int k = 1; k <= N; ++k) {
        const PadEvaluation& e = ev[at(k - 1)];
        const Derived& d = e.derived;
        const Wedge w = wedge(d, 1);
        const int NZ = d.grid.axialLines;
        const double DZ = d.geometry.lengthRatio / (NZ - 1);
        const double AL4 = d.geometry.fourLengthRatio;
        WorkArrays wa = e.wa;  // scratch of the integrals
        PadResult pr;
        pr.pad = k;
        const PadAngles a = padAngles(ds, k);
        pr.leadingEdgeDeg = a.leading;
        pr.trailingEdgeDeg = a.trailing;
        pr.pivotDeg = a.pivot;
        pr.padClearance = d.geometry.clearance;
        // T is in bore clearances; the tilt in radians is T·c_b over the lever R + c_p.
        pr.tiltRad = tiltOf(ds, k, T[at(k - 1)]);
        // Only a pad on a pivot spring reports a radial deflection.
        pr.pivotDeflection = ds.PIVK[at(k)] > 0.0 ? U[at(k - 1)] : 0.0;
        // e.Fx and e.Fy act on the journal; the pad carries the opposite force, hence the negated
        // direction and pivot force.
        pr.loadN = std::hypot(e.Fx, e.Fy);
        pr.loadAngleDeg = wrapDeg(std::atan2(-e.Fy, -e.Fx) / kDeg);
        pr.pivotForceX = -e.Fx;
        pr.pivotForceY = -e.Fy;
        const Tangent t = tangentOf(ds, k);
        // Only the force component along the pivot tangent turns the pad, about the lever R + c_p.
        pr.momentNm = lever(ds, k) * (t.x * e.Fx + t.y * e.Fy);
        // Half the diameter times the arc in radians: D 0.1 m with a 60° pad gives about 0.0524 m.
        const double arcLength = 0.5 * ds.D * ds.PADARC[at(k)] * kDeg;
        // A pad that carries (next to) nothing has no meaningful ratio: its
        // moment is as small as its load.
        pr.carriesLoad = !e.unloaded && pr.loadN > kUnloadedShare * loadScale;
        // Dimensionless: a moment of 0.01 N·m on 1000 N over 0.05 m of arc gives 2e-4.
        pr.momentResidual = pr.carriesLoad ? pr.momentNm / (pr.loadN * arcLength) : 0.0;
        double HMIN = 1e300, PMAX = 0.0;
        // Strict < keeps the first of equal minima, so a uniform film reports its leading line.
        int hminLine = w.IFP;
        for (int i = w.IFP; i <= w.IFK; ++i) {
            if (wa.H(i) < HMIN) {
                HMIN = wa.H(i);
                hminLine = i;
            }
            for (int j = 1; j <= NZ; ++j) PMAX = std::max(PMAX, wa.P(i, j));
        }
        pr.hmin = HMIN * d.geometry.clearance;
        // FIP and DFI are in radians, so the thinnest line's angle is converted to degrees.
        pr.hminAngleDeg = (w.FIP + (hminLine - w.IFP) * w.DFI) / kDeg;
        pr.leadingEdgeFilm = wa.H(w.IFP) * d.geometry.clearance;
        pr.trailingEdgeFilm = wa.H(w.IFK) * d.geometry.clearance;
        pr.pmax = PMAX * d.scales.pressure;
        pr.pressureUnit = d.scales.pressure;
        const double flow = coefficients::PREDKO(wa.P, wa.H, wa.POM1, wa.POM2, w, DZ, NZ);
        const coefficients::WedgeFlow flows = coefficients::wedgeFlow(wa.P, wa.H, wa.POM1, wa.POM2, w, DZ, NZ);
        // The reported inflow is never below the side leakage.
        pr.inflow = d.scales.flow * std::max(flows.inflow, flows.sideLeakage) / AL4;
        pr.sideLeakage = d.scales.flow * flows.sideLeakage / AL4;
        const double friction = coefficients::TARCIE(wa.P, wa.H, wa.POM2, wa.POM5, w, NZ);
        pr.oilFlow = d.scales.flow * flow / AL4;
        pr.powerLoss = friction * d.scales.powerLoss;
        pr.wedgeEps = e.wedgeData.EPS;
        pr.wedgeGamDeg = e.wedgeData.GAM;
        pr.wedgeBoreX = e.wedgeData.XSW[1];
        pr.wedgeBoreY = e.wedgeData.YSW[1];
        // the field, as the fixed bores keep theirs
        FilmField f;
        f.wedge = k;
        f.FIP = w.FIP;
        f.FIK = w.FIK;
        f.DFI = w.DFI;
        // Axial positions run evenly from 0 to lengthRatio; a single axial line sits at 0.
        for (int j = 1; j <= NZ; ++j)
            f.z.push_back((NZ > 1 ? static_cast<double>(j - 1) / (NZ - 1) : 0.0) * d.geometry.lengthRatio);
        f.pressure = Array2(w.NFI, NZ);
        f.film = Array1(w.NFI);
        // mm re-bases grid line i to 1, so the field holds just the pad's lines IFP..IFK.
        for (int i = w.IFP; i <= w.IFK; ++i) {
            const int mm = i - w.IFP + 1;
            f.angle.push_back(w.FIP + (i - w.IFP) * w.DFI);
            f.film(mm) = wa.H(i);
            for (int j = 1; j <= NZ; ++j) f.pressure(mm, j) = wa.P(i, j);
        }
        pr.field = std::move(f);
        // Forces add up on the journal; the bearing's hmin and pmax are the extremes over all
        // pads.
        tp.forceX += e.Fx;
        tp.forceY += e.Fy;
        tp.powerLoss += pr.powerLoss;
        tp.oilFlow += pr.oilFlow;
        tp.inflow += pr.inflow;
        tp.sideLeakage += pr.sideLeakage;
        tp.hmin = std::min(tp.hmin, pr.hmin);
        tp.pmax = std::max(tp.pmax, pr.pmax);
        tp.pads.push_back(std::move(pr));
    }
}

// Coordinates: 0 and 1 are x and y, k+1 is pad k's tilt, then one radial motion per sprung pad.
// With N = 4 and springs on pads 2 and 4, size is 8: indices 2..5 are tilts, 6 is pad 2's radial
// motion, 7 is pad 4's.
void padDynamics(const DataSet& ds, const std::vector<PadEvaluation>& ev, TiltingPadPoint& tp) {
    const int N = ds.NPAD;
    // Full matrices over (x, y, δ_1 .. δ_N) in metres and radians, then the
    // radial motion u [m] of each pad on a pivot spring (outwards along
    // n(φ_p); it moves the film as the journal moving by −u·n does), whose
    // rows hold the film force on the pad along n and the spring, −k_piv.
    for (int k = 1; k <= N; ++k)
        if (ds.PIVK[at(k)] > 0.0) tp.radialPads.push_back(k);
    const int size = N + 2 + static_cast<int>(tp.radialPads.size());
    tp.fullStiffness = SquareMatrix(size);
    tp.fullDamping = SquareMatrix(size);
    for (std::size_t r = 0; r < tp.radialPads.size(); ++r) {
        const int k = tp.radialPads[r];
        const PadEvaluation& e = ev[at(k - 1)];
        const Tangent t = tangentOf(ds, k);
        const double nx = t.y, ny = -t.x;
        const double Lk = lever(ds, k);
        const int p = k + 1;
        const int q = N + 2 + static_cast<int>(r);
        // Pass 0 fills stiffness from J and subtracts the pivot spring on the diagonal; pass 1
        // fills damping from B, where the spring adds nothing.
        for (int pass = 0; pass < 2; ++pass) {
            const Matrix2& J = pass == 0 ? e.J : e.B;
            SquareMatrix& M = pass == 0 ? tp.fullStiffness : tp.fullDamping;
            const double Jn0 = J[0][0] * nx + J[0][1] * ny, Jn1 = J[1][0] * nx + J[1][1] * ny;
            const double nJ0 = nx * J[0][0] + ny * J[1][0], nJ1 = nx * J[0][1] + ny * J[1][1];
            M(0, q) = -Jn0;
            M(1, q) = -Jn1;
            M(p, q) = -Lk * (t.x * Jn0 + t.y * Jn1);
            M(q, 0) = -nJ0;
            M(q, 1) = -nJ1;
            M(q, p) = -Lk * (nJ0 * t.x + nJ1 * t.y);
            M(q, q) = nx * Jn0 + ny * Jn1 - (pass == 0 ? ds.PIVK[at(k)] : 0.0);
        }
    }
    // The x–y block sums every pad's film with +=, while each tilt row and column belongs to one
    // pad and is assigned; tilting by δ moves the bore centre Lk·δ along t, which gives the Lk and
    // Lk² factors.
    for (int k = 1; k <= N; ++k) {
        const PadEvaluation& e = ev[at(k - 1)];
        const Tangent t = tangentOf(ds, k);
        const double Lk = lever(ds, k);
        const int p = k + 1;
        for (int pass = 0; pass < 2; ++pass) {
            const Matrix2& J = pass == 0 ? e.J : e.B;
            SquareMatrix& M = pass == 0 ? tp.fullStiffness : tp.fullDamping;
            const double Jt0 = J[0][0] * t.x + J[0][1] * t.y;
            const double Jt1 = J[1][0] * t.x + J[1][1] * t.y;
            M(0, 0) += J[0][0];
            M(0, 1) += J[0][1];
            M(1, 0) += J[1][0];
            M(1, 1) += J[1][1];
            M(0, p) = Lk * Jt0;
            M(1, p) = Lk * Jt1;
            M(p, 0) = Lk * (t.x * J[0][0] + t.y * J[1][0]);
            M(p, 1) = Lk * (t.x * J[0][1] + t.y * J[1][1]);
            M(p, p) = Lk * Lk * (t.x * Jt0 + t.y * Jt1);
        }
        tp.padInertia.push_back(ds.PADJ[at(k)]);
    }
    tp.padInertia.resize(static_cast<std::size_t>(size - 2), 0.0);  // the pads' radial motions: massless
    tp.whirlRatio = ds.WHIRL;
    // Shaft speed as π·OBR/30: OBR 3000 gives about 314.16.
    const double OMEGA = kPi * ds.OBR * 0.03333333333333333;
    // Reduced at WHIRL times the shaft speed; WHIRL 1 is the synchronous reduction.
    const dynamics::ReducedCoefficients red =
        dynamics::reduceToJournal(tp.fullStiffness, tp.fullDamping, tp.padInertia, ds.WHIRL * OMEGA);
    tp.stiffness = red.stiffness;
    tp.damping = red.damping;

    // The rigid rotor whose weight this bearing carries (m = W/g, as the
    // fixed bores' dynamics take it) on the journal, with the pads.
    std::vector<bool> keep(static_cast<std::size_t>(size), true);
    // A pad that carries no load drops its tilt and any radial coordinate from the stability
    // problem; this reads tp.pads, so padResults must have filled it.
    for (int k = 1; k <= N; ++k) {
        if (tp.pads[at(k - 1)].carriesLoad) continue;
        keep[at(k + 1)] = false;
        for (std::size_t r = 0; r < tp.radialPads.size(); ++r)
            if (tp.radialPads[r] == k) keep[at(N + 2) + r] = false;
    }
    // Rotor mass is the load over g: WZ 9810 N gives 1000 kg.
    tp.stability = dynamics::rotorPadStability(tp.fullStiffness, tp.fullDamping, tp.padInertia, keep,
                                               ds.WZ / kGravity, OMEGA);
}

}  // namespace talwen::analysis
