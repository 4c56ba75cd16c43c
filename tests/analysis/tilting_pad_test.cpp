#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <bit>
#include <complex>
#include <cstdint>
#include <string>

#include "analysis/operating_point.hpp"
#include "analysis/tilting_pad.hpp"
#include "dynamics/pad_reduction.hpp"
#include "model/constants.hpp"
#include "model/events.hpp"
#include "pressure/relaxation.hpp"
#include "support/bearings.hpp"

namespace {

using namespace talwen;

using Layout = talwen::testing::PadLayout;

std::string describe(const Layout& l) {
    return std::to_string(l.pads) + " pads, offset " + std::to_string(l.offset) + ", preload " +
           std::to_string(l.preload) + (l.loadOnPad ? ", load on pad" : ", load between pads") + ", L/D " +
           std::to_string(l.lengthRatio);
}

// A tilting-pad bearing under a downward load; pivot angles counted from the
// load line (270 deg) in the direction of rotation.
DataSet bearing(const Layout& l, double load = 2500) { return talwen::testing::tiltingPads(l, load); }

TiltingPadPoint solved(const DataSet& d) {
    const analysis::TiltingPadSolution s = analysis::computeTiltingPad(d);
    EXPECT_TRUE(s.point.outcome.completed()) << reason(s.point.outcome);
    return s.point;
}

double largestDirect(const Matrix2& m) { return std::max(std::fabs(m[0][0]), std::fabs(m[1][1])); }

const Layout kLayouts[] = {
    {4, 80, 0.5, 0.3, true, 0.5},  {4, 80, 0.5, 0.0, false, 1.0}, {5, 60, 0.5, 0.25, false, 0.5},
    {5, 60, 0.5, 0.5, true, 1.0},  {4, 80, 0.6, 0.25, false, 0.5}, {5, 60, 0.6, 0.0, true, 1.0},
};

// Each pad at its equilibrium tilt is the fixed wedge whose bore centre the
// tilt moved: written as a classic one-wedge data set from the reported
// wedge, the fixed-bore calculation gives the same pressure, bit for bit.
TEST(TiltingPad, PadAtItsTiltIsTheFixedWedgeWithTheMovedBoreCentre) {
    for (const Layout& l : {kLayouts[0], kLayouts[4]}) {
        const DataSet d = bearing(l);
        const TiltingPadPoint p = solved(d);
        ASSERT_EQ(p.pads.size(), static_cast<std::size_t>(l.pads));
        for (const PadResult& pad : p.pads) {
            SCOPED_TRACE(describe(l) + ", pad " + std::to_string(pad.pad));
            // the moved bore centre is the preload offset and the tilt
            const auto K = static_cast<std::size_t>(pad.pad);
            const double m = d.PRELD[K];
            const double phi = d.PIVOT[K] * kDeg;
            const double T = pad.tiltRad * (0.5 * d.D + pad.padClearance) / d.CR;
            EXPECT_NEAR(pad.wedgeBoreX, -m * std::cos(phi) + (1 - m) * T * std::sin(phi), 1e-12);
            EXPECT_NEAR(pad.wedgeBoreY, -m * std::sin(phi) - (1 - m) * T * std::cos(phi), 1e-12);

            DataSet w = d;
            w.NPAD = 0;
            w.LKL = 1;
            w.WZ = 0;
            w.PZW = 0;
            w.BR = 0;
            w.CR = pad.padClearance;
            w.FIPW = {0, pad.leadingEdgeDeg, 0, 0, 0};
            w.FIKW = {0, pad.trailingEdgeDeg, 0, 0, 0};
            w.XSW = {0, pad.wedgeBoreX, 0, 0, 0};
            w.YSW = {0, pad.wedgeBoreY, 0, 0, 0};
            w.NPFI = {0, d.NPFIP[K], 0, 0, 0};
            w.EPS = pad.wedgeEps;
            w.GAM = pad.wedgeGamDeg;
            NullEvents events;
            const OperatingPoint op = analysis::computeOperatingPoint(w, events);
            ASSERT_TRUE(op.outcome.completed());
            const Array2& fixed = op.wedges.front().pressure;
            const Array2& tilted = pad.field.pressure;
            ASSERT_EQ(fixed.rows(), tilted.rows());
            ASSERT_EQ(fixed.cols(), tilted.cols());
            int differing = 0;
            for (int i = 1; i <= fixed.rows(); ++i)
                for (int j = 1; j <= fixed.cols(); ++j)
                    if (std::bit_cast<std::uint64_t>(fixed(i, j)) != std::bit_cast<std::uint64_t>(tilted(i, j)))
                        ++differing;
            EXPECT_EQ(differing, 0);
            // and so the same film force
            EXPECT_EQ(op.results.forceX, -pad.pivotForceX);
            EXPECT_EQ(op.results.forceY, -pad.pivotForceY);
        }
    }
}

// At equilibrium the film carries the load and every pad that carries
// anything has no moment about its pivot, relative to its load times its arc
// length; the reported moment is that of the pad's own film force.
TEST(TiltingPad, EveryPadMomentVanishesAndTheFilmCarriesTheLoad) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(describe(l));
        const DataSet d = bearing(l);
        const TiltingPadPoint p = solved(d);
        EXPECT_LT(p.forceResidual, 2 * d.DOKW);
        EXPECT_NEAR(p.forceX, 0.0, 2 * d.DOKW * d.WZ);
        EXPECT_NEAR(p.forceY, d.WZ, 2 * d.DOKW * d.WZ);
        int loaded = 0;
        for (const PadResult& pad : p.pads) {
            if (!pad.carriesLoad) continue;
            ++loaded;
            EXPECT_LT(std::fabs(pad.momentResidual), 1e-6) << "pad " << pad.pad;
            // the moment from the force, recomputed
            const double phi = pad.pivotDeg * kDeg;
            const double lever = 0.5 * d.D + pad.padClearance;
            const double M = lever * (std::cos(phi) * -pad.pivotForceY - std::sin(phi) * -pad.pivotForceX);
            EXPECT_NEAR(pad.momentNm, M, 1e-9 * pad.loadN * lever);
            EXPECT_GT(pad.hmin, 0.0);
            EXPECT_LE(pad.hmin, std::min(pad.leadingEdgeFilm, pad.trailingEdgeFilm));
        }
        EXPECT_GE(loaded, 1);
    }
}

// Centre pivots with the load on a pad or midway between two: the journal
// moves along the load line and the cross-coupled terms vanish against the
// direct ones. (Lightly loaded side and upper pads give the journal little
// sideways stiffness: the tilts they settle at, to their moment tolerance,
// let it stop a few hundred-thousandths of the clearance off the line.)
TEST(TiltingPad, SymmetricBearingsHaveNoAttitudeAndNoCrossCoupling) {
    for (const Layout& l : kLayouts) {
        // (every pad's force passes through its pivot: with the pads placed
        // symmetrically about the load line, offset pivots too)
        SCOPED_TRACE(describe(l));
        const TiltingPadPoint p = solved(bearing(l));
        EXPECT_LT(std::fabs(p.attitudeDeg), 0.05);
        const double k = largestDirect(p.stiffness), c = largestDirect(p.damping);
        EXPECT_LT(std::fabs(p.stiffness[0][1]), 1e-3 * k);
        EXPECT_LT(std::fabs(p.stiffness[1][0]), 1e-3 * k);
        EXPECT_LT(std::fabs(p.damping[0][1]), 1e-3 * c);
        EXPECT_LT(std::fabs(p.damping[1][0]), 1e-3 * c);
        // the direct terms restore: a film force against the motion
        EXPECT_LT(p.stiffness[1][1], 0.0);
        EXPECT_LT(p.damping[1][1], 0.0);
    }
}

// Four pads with the load between two pads have equal direct stiffness and
// damping in every direction.
TEST(TiltingPad, FourPadsLoadedBetweenPadsAreIsotropic) {
    const TiltingPadPoint p = solved(bearing({4, 80, 0.5, 0.3, false, 0.5}));
    EXPECT_NEAR(p.stiffness[0][0], p.stiffness[1][1], 1e-6 * std::fabs(p.stiffness[1][1]));
    EXPECT_NEAR(p.damping[0][0], p.damping[1][1], 1e-6 * std::fabs(p.damping[1][1]));
}

// An offset pivot (60 % of the arc from the leading edge) lets each pad run
// at a larger convergence: under the same load the journal sits nearer the
// centre and the bearing is stiffer; at the same journal position the
// offset pads carry more load.
TEST(TiltingPad, OffsetPivotCarriesMoreLoad) {
    for (const bool onPad : {true, false}) {
        for (const int pads : {4, 5}) {
            const double arc = pads == 4 ? 80 : 60;
            SCOPED_TRACE(std::to_string(pads) + (onPad ? " pads, load on pad" : " pads, load between pads"));
            const TiltingPadPoint centre = solved(bearing({pads, arc, 0.5, 0.25, onPad, 0.5}));
            const TiltingPadPoint offset = solved(bearing({pads, arc, 0.6, 0.25, onPad, 0.5}));
            EXPECT_LT(offset.eps, 0.9 * centre.eps);
            EXPECT_GT(std::fabs(offset.stiffness[1][1]), std::fabs(centre.stiffness[1][1]));
            // the same journal position, no search: the film's load
            DataSet at = bearing({pads, arc, 0.6, 0.25, onPad, 0.5});
            at.WZ = 0;
            at.EPS = centre.eps;
            at.GAM = centre.gamDeg;
            const TiltingPadPoint fixedPosition = solved(at);
            EXPECT_GT(std::hypot(fixedPosition.forceX, fixedPosition.forceY), 1.2 * 2500.0);
        }
    }
}

// The reduced coefficients are the full matrices with the pads condensed at
// the whirl frequency, Z = K + iωC + ω²I, here eliminated pad by pad (the
// pads do not see each other), with and without pad inertia.
TEST(TiltingPad, ReducedCoefficientsAreTheCondensedFullMatrices) {
    for (const double inertia : {0.0, 2e-4}) {
        for (const double whirl : {1.0, 0.5}) {
            SCOPED_TRACE("inertia " + std::to_string(inertia) + ", whirl " + std::to_string(whirl));
            DataSet d = bearing({5, 60, 0.6, 0.25, false, 0.5});
            d.WHIRL = whirl;
            for (int k = 1; k <= d.NPAD; ++k) d.PADJ[static_cast<std::size_t>(k)] = inertia;
            const TiltingPadPoint p = solved(d);
            const SquareMatrix& K = p.fullStiffness;
            const SquareMatrix& C = p.fullDamping;
            ASSERT_EQ(K.n, 2 + d.NPAD);
            const double w = whirl * kPi * d.OBR / 30.0;
            std::complex<double> Zr[2][2];
            for (int i = 0; i < 2; ++i) {
                for (int j = 0; j < 2; ++j) {
                    Zr[i][j] = {K(i, j), w * C(i, j)};
                    for (int k = 2; k < K.n; ++k) {
                        const std::complex<double> zkk(K(k, k) + w * w * inertia, w * C(k, k));
                        Zr[i][j] -= std::complex<double>(K(i, k), w * C(i, k)) *
                                    std::complex<double>(K(k, j), w * C(k, j)) / zkk;
                    }
                }
            }
            for (int i = 0; i < 2; ++i) {
                for (int j = 0; j < 2; ++j) {
                    const auto I = static_cast<std::size_t>(i), J = static_cast<std::size_t>(j);
                    EXPECT_NEAR(p.stiffness[I][J], Zr[i][j].real(), 1e-9 * largestDirect(p.stiffness));
                    EXPECT_NEAR(p.damping[I][J], Zr[i][j].imag() / w, 1e-9 * largestDirect(p.damping));
                }
            }
            // the tilting pads take out the journal's own cross-coupling:
            // far below a fixed bore's, and the pad rows turn the film
            EXPECT_LT(std::fabs(p.stiffness[0][1] - p.stiffness[1][0]), 0.05 * largestDirect(p.stiffness));
        }
    }
}

// The stiffness against finite differences of the solver's own solutions:
// the full matrix by moving the journal and one pad's tilt; the static
// reduced stiffness (every pad following) by changing the load and solving
// the equilibrium again.
TEST(TiltingPad, FiniteDifferencesAgreeWithTheStiffness) {
    DataSet d = bearing({4, 80, 0.6, 0.25, true, 0.5});
    d.TOL = 1e-9;
    d.DOKW = 1e-9;
    const TiltingPadPoint p = solved(d);
    const double x = p.eps * std::cos(p.gamDeg * kDeg), y = p.eps * std::sin(p.gamDeg * kDeg);
    std::vector<double> T;
    for (const PadResult& pad : p.pads) T.push_back(analysis::displacementOf(d, pad.pad, pad.tiltRad));
    const double h = 2e-4;  // [c_b]
    const auto forces = [&](double px, double py, const std::vector<double>& t) {
        analysis::PadForces f;
        EXPECT_TRUE(analysis::padForcesAt(d, px, py, t, f));
        return f;
    };
    // journal x and y: the force rows and every pad's moment row
    for (int dir = 0; dir < 2; ++dir) {
        const auto plus = forces(x + (dir == 0 ? h : 0), y + (dir == 1 ? h : 0), T);
        const auto minus = forces(x - (dir == 0 ? h : 0), y - (dir == 1 ? h : 0), T);
        double dFx = 0, dFy = 0;
        for (int k = 0; k < d.NPAD; ++k) {
            const auto K = static_cast<std::size_t>(k);
            dFx += plus.forceX[K] - minus.forceX[K];
            dFy += plus.forceY[K] - minus.forceY[K];
            const double dM = (plus.moment[K] - minus.moment[K]) / (2 * h * d.CR);
            EXPECT_NEAR(dM, p.fullStiffness(2 + k, dir), 0.01 * std::fabs(p.fullStiffness(2 + k, 2 + k)) + 1e-6)
                << "moment of pad " << k + 1 << " per journal motion " << dir;
        }
        const double scale = largestDirect(p.stiffness) + std::fabs(p.fullStiffness(dir, dir));
        EXPECT_NEAR(dFx / (2 * h * d.CR), p.fullStiffness(0, dir), 0.01 * scale);
        EXPECT_NEAR(dFy / (2 * h * d.CR), p.fullStiffness(1, dir), 0.01 * scale);
    }
    // the tilt of the loaded pad (pad 1 on the load line)
    {
        std::vector<double> up = T, down = T;
        const double dT = h;
        up[0] += dT;
        down[0] -= dT;
        const auto plus = forces(x, y, up), minus = forces(x, y, down);
        const double dTilt = 2 * dT * d.CR / (0.5 * d.D + p.pads[0].padClearance);  // [rad]
        EXPECT_NEAR((plus.moment[0] - minus.moment[0]) / dTilt, p.fullStiffness(2, 2),
                    0.01 * std::fabs(p.fullStiffness(2, 2)));
        EXPECT_NEAR((plus.forceY[0] - minus.forceY[0]) / dTilt, p.fullStiffness(1, 2),
                    0.01 * std::fabs(p.fullStiffness(1, 2)) + 1e-3);
    }
    // the static stiffness: the load changed by 1 % along y and along x
    const SquareMatrix& K = p.fullStiffness;
    double Ks[2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            Ks[i][j] = K(i, j);
            for (int k = 2; k < K.n; ++k)
                if (K(k, k) != 0.0) Ks[i][j] -= K(i, k) * K(k, j) / K(k, k);
        }
    const double dW = 0.01 * d.WZ;
    for (int dir = 0; dir < 2; ++dir) {
        double moved[2][2];
        for (int sgn = 0; sgn < 2; ++sgn) {
            DataSet e = d;
            const double s = sgn == 0 ? 1.0 : -1.0;
            const double Wx = dir == 0 ? s * dW : 0.0;
            const double Wy = -d.WZ + (dir == 1 ? s * dW : 0.0);
            e.WZ = std::hypot(Wx, Wy);
            e.ALFW = std::atan2(Wy, Wx) / kDeg;
            const TiltingPadPoint q = solved(e);
            moved[sgn][0] = q.eps * std::cos(q.gamDeg * kDeg) * d.CR;
            moved[sgn][1] = q.eps * std::sin(q.gamDeg * kDeg) * d.CR;
        }
        // film force = −load: K·Δx = −ΔW
        const double dx = moved[0][0] - moved[1][0], dy = moved[0][1] - moved[1][1];
        const double wantFx = dir == 0 ? -2 * dW : 0.0, wantFy = dir == 1 ? -2 * dW : 0.0;
        const double scale = std::max(std::fabs(Ks[0][0]), std::fabs(Ks[1][1]));
        EXPECT_NEAR(Ks[0][0] * dx + Ks[0][1] * dy, wantFx, 0.02 * 2 * dW + 1e-3 * scale * std::hypot(dx, dy));
        EXPECT_NEAR(Ks[1][0] * dx + Ks[1][1] * dy, wantFy, 0.02 * 2 * dW + 1e-3 * scale * std::hypot(dx, dy));
    }
    // the reduction at a vanishing whirl with massless pads is that static stiffness
    const dynamics::ReducedCoefficients r0 =
        dynamics::reduceToJournal(p.fullStiffness, p.fullDamping, p.padInertia, 1e-6);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(r0.stiffness[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)], Ks[i][j],
                        1e-6 * std::max(std::fabs(Ks[0][0]), std::fabs(Ks[1][1])));
}

// The pads run in the execution context of their calculation: its solver
// path, its threads (the pads side by side) and spare threads of the
// command's budget, and its cancel token. The same bits on every path and
// thread count, and a run record that says what the solutions did: their
// node updates (the same on every path) and the threads they ran on.
struct PadContext {
    const char* name;
    unsigned threads;
    pressure::relaxation::Path path;
    unsigned spare = 0;        // threads in the command's budget
    unsigned ranOn = 1;        // the threads the pads must have run on
};

class PadExecution : public ::testing::TestWithParam<PadContext> {};

TEST_P(PadExecution, SameBitsAndATrueRunRecord) {
    const PadContext& c = GetParam();
    if (!pressure::relaxation::supported(c.path)) GTEST_SKIP() << "this processor has no " << c.name;
    const DataSet d = bearing({5, 60, 0.6, 0.25, false, 0.5});
    analysis::ExecutionContext alone;
    alone.solverPath = pressure::relaxation::Path::Scalar;
    NullEvents events;
    const OperatingPoint reference = analysis::computeOperatingPoint(d, events, alone);
    ASSERT_TRUE(reference.outcome.completed()) << reason(reference.outcome);
    EXPECT_GT(reference.nodeUpdates, 0);
    EXPECT_EQ(reference.solveUse.threads, 1u);

    analysis::ThreadBudget budget;
    budget.give(c.spare);
    analysis::ExecutionContext exec;
    exec.threads = c.threads;
    exec.worthUpdates = 0;  // the threads start at once
    exec.budget = &budget;
    exec.solverPath = c.path;
    const OperatingPoint op = analysis::computeOperatingPoint(d, events, exec);
    ASSERT_TRUE(op.outcome.completed()) << reason(op.outcome);
    const TiltingPadPoint& a = *reference.tiltingPads;
    const TiltingPadPoint& b = *op.tiltingPads;
    EXPECT_EQ(a.eps, b.eps);
    EXPECT_EQ(a.gamDeg, b.gamDeg);
    EXPECT_EQ(a.stiffness, b.stiffness);
    EXPECT_EQ(a.damping, b.damping);
    EXPECT_EQ(a.fullStiffness.a, b.fullStiffness.a);
    EXPECT_EQ(a.fullDamping.a, b.fullDamping.a);
    for (std::size_t k = 0; k < a.pads.size(); ++k) {
        EXPECT_EQ(a.pads[k].tiltRad, b.pads[k].tiltRad);
        EXPECT_EQ(a.pads[k].pmax, b.pads[k].pmax);
    }
    EXPECT_EQ(op.nodeUpdates, reference.nodeUpdates);
    EXPECT_EQ(op.solveUse.threads, c.ranOn);
    EXPECT_EQ(op.solveUse.largestCrew, 1u);  // a pad's solutions run on its one thread
    EXPECT_EQ(budget.spare(), c.spare);      // what it borrowed went back
}

INSTANTIATE_TEST_SUITE_P(
    Contexts, PadExecution,
    ::testing::Values(PadContext{"scalar1", 1, pressure::relaxation::Path::Scalar},
                      PadContext{"portable2", 2, pressure::relaxation::Path::Portable, 0, 2},
                      PadContext{"avx2x4", 4, pressure::relaxation::Path::Avx2, 0, 4},
                      PadContext{"avx512x8", 8, pressure::relaxation::Path::Avx512, 0, 5},
                      PadContext{"scalar1Borrows3", 1, pressure::relaxation::Path::Scalar, 3, 4},
                      PadContext{"avx512x2Borrows8", 2, pressure::relaxation::Path::Avx512, 8, 5}),
    [](const ::testing::TestParamInfo<PadContext>& info) { return std::string(info.param.name); });

// A request to stop reaches every pad's solutions: the calculation ends as
// interrupted, on one thread or several.
TEST(TiltingPad, ACancelRequestStopsThePads) {
    const DataSet d = bearing({5, 60, 0.6, 0.25, false, 0.5});
    for (const unsigned threads : {1u, 4u}) {
        const std::atomic<bool> flag{true};
        analysis::ExecutionContext exec;
        exec.threads = threads;
        exec.worthUpdates = 0;
        exec.cancel = CancelToken{&flag};
        const analysis::TiltingPadSolution s = analysis::computeTiltingPad(d, exec);
        EXPECT_EQ(s.point.outcome.status, Status::Interrupted) << threads << " threads: " << reason(s.point.outcome);
    }
}

// A load the film cannot carry ends with a reason, not a result.
TEST(TiltingPad, AnImpossibleEquilibriumEndsWithAReason) {
    DataSet d = bearing({4, 80, 0.5, 0.3, true, 0.5}, 2.5e7);
    d.ISOM = 5;
    const analysis::TiltingPadSolution s = analysis::computeTiltingPad(d);
    EXPECT_FALSE(s.point.outcome.completed());
    EXPECT_FALSE(reason(s.point.outcome).empty());
    EXPECT_EQ(reason(s.point.outcome).find('\n'), std::string::npos);
}

}  // namespace

// Pivot springs. A very stiff spring is the rigid pivot; one loaded pad on a
// spring k carries the same load with the same film as on a rigid pivot,
// only moved out by W/k, and its film and spring act in series: at any whirl
// frequency the journal's impedance Z = K + iω·C (film sign, so −Z is what
// the journal feels) obeys 1/(−Z_spring) = 1/(−Z_rigid) + 1/k.
TEST(TiltingPad, AVeryStiffPivotIsTheRigidPivot) {
    for (const Layout& l : {kLayouts[0], kLayouts[2], kLayouts[4]}) {
        SCOPED_TRACE(describe(l));
        const DataSet rigid = bearing(l);
        DataSet stiff = rigid;
        for (int k = 1; k <= l.pads; ++k) stiff.PIVK[static_cast<std::size_t>(k)] = 1e17;
        const TiltingPadPoint a = solved(rigid), b = solved(stiff);
        EXPECT_NEAR(b.eps, a.eps, 1e-6 * a.eps);
        EXPECT_NEAR(b.attitudeDeg, a.attitudeDeg, 1e-4);
        EXPECT_NEAR(b.hmin, a.hmin, 1e-6 * a.hmin);
        ASSERT_EQ(b.radialPads.size(), static_cast<std::size_t>(l.pads));
        ASSERT_EQ(b.fullStiffness.n, 2 + 2 * l.pads);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                const auto I = static_cast<std::size_t>(i), J = static_cast<std::size_t>(j);
                EXPECT_NEAR(b.stiffness[I][J], a.stiffness[I][J], 1e-5 * largestDirect(a.stiffness));
                EXPECT_NEAR(b.damping[I][J], a.damping[I][J], 1e-5 * largestDirect(a.damping));
            }
        for (int k = 0; k < l.pads; ++k) {
            const auto K = static_cast<std::size_t>(k);
            EXPECT_NEAR(b.pads[K].tiltRad, a.pads[K].tiltRad, 1e-6 * std::fabs(a.pads[K].tiltRad) + 1e-12);
            EXPECT_LT(b.pads[K].pivotDeflection, 1e-12);
        }
    }
}

TEST(TiltingPad, APivotSpringActsInSeriesWithTheFilm) {
    Layout one{1, 100, 0.5, 0.0, true, 0.5};
    const DataSet rigid = bearing(one, 2000);
    for (const double whirl : {0.0, 1.0, 2.5}) {
        for (const double spring : {2e8, 2e7}) {
            SCOPED_TRACE("whirl " + std::to_string(whirl) + ", k " + std::to_string(spring));
            DataSet r = rigid, s = rigid;
            r.WHIRL = s.WHIRL = whirl;
            s.PIVK[1] = spring;
            const TiltingPadPoint a = solved(r), b = solved(s);
            ASSERT_TRUE(a.outcome.completed() && b.outcome.completed());
            // the same film, the pad and the journal moved down by W/k
            EXPECT_NEAR(b.pads[0].pivotDeflection, 2000.0 / spring, 1e-5 * 2000.0 / spring);
            EXPECT_NEAR(b.hmin, a.hmin, 1e-5 * a.hmin);
            EXPECT_NEAR(b.pads[0].tiltRad, a.pads[0].tiltRad, 1e-5 * std::fabs(a.pads[0].tiltRad) + 1e-12);
            const double ya = a.eps * std::sin(a.gamDeg * kPi / 180) * rigid.CR;
            const double yb = b.eps * std::sin(b.gamDeg * kPi / 180) * rigid.CR;
            EXPECT_NEAR(yb - ya, -2000.0 / spring, 1e-4 * 2000.0 / spring);
            const double w = std::max(whirl, 1e-9 / (kPi * 100.0)) * kPi * 3000 / 30;
            const std::complex<double> Za(a.stiffness[1][1], w * a.damping[1][1]);
            const std::complex<double> Zb(b.stiffness[1][1], w * b.damping[1][1]);
            const std::complex<double> series = -1.0 / (-1.0 / Za + 1.0 / spring);
            EXPECT_NEAR(std::abs(Zb - series), 0.0, 1e-4 * std::abs(series));
            // a softer support: the quasi-static direct stiffness falls (at a
            // whirl the spring also turns film damping into stiffness)
            if (whirl == 0.0) {
                EXPECT_GT(b.stiffness[1][1], a.stiffness[1][1]);
            }
        }
    }
}

// The rotor on the pads. Tilting pads with centre pivots carry no
// cross-coupling: the rotor whirls stably, with pads of no inertia (first
// order) or with inertia, and its least damped mode is a journal whirl
// below the running speed.
TEST(TiltingPadStability, SymmetricCentrePivotBearingsAreStable) {
    for (const Layout& l : kLayouts) {
        if (l.offset != 0.5) continue;
        for (const double J : {0.0, 2e-4}) {
            SCOPED_TRACE(describe(l) + ", PADJ " + std::to_string(J));
            DataSet d = bearing(l);
            for (int k = 1; k <= l.pads; ++k) d.PADJ[static_cast<std::size_t>(k)] = J;
            const TiltingPadPoint p = solved(d);
            const RotorPadStability& s = p.stability;
            ASSERT_TRUE(s.computed) << s.reason;
            EXPECT_TRUE(s.stable);
            EXPECT_NEAR(s.rotorMass, 2500 / 9.81, 1e-9);
            int loaded = 0;
            for (const PadResult& pad : p.pads) loaded += pad.carriesLoad ? 1 : 0;
            EXPECT_EQ(s.secondOrder + s.firstOrder, 2 + loaded);
            EXPECT_EQ(s.secondOrder, J > 0 ? 2 + loaded : 2);
            EXPECT_GT(s.dampingRatio, 0.05);
            EXPECT_GT(s.whirlRatio, 0.1);
            EXPECT_LT(s.whirlRatio, 1.0);
            EXPECT_NEAR(s.logDecrement, -2 * kPi * s.growthRate / s.whirlFrequency, 1e-12 * s.logDecrement);
        }
    }
}

// Every root s of rotor and pads is a root of det(K + s·C − s²·M) = 0 (an
// independent residual: the determinant by elimination, against the size of
// the matrix), and of the journal's impedance reduced at its own complex
// frequency, det(Z_r(s) − m·s²) = 0; at s = iω that reduction is the
// reported K_r + iω·C_r. Pads with and without inertia, rigid and elastic
// pivots.
TEST(TiltingPadStability, RootsSolveTheFullAndTheReducedSystem) {
    using C = std::complex<double>;
    const auto relativeDet = [](std::vector<C> a, int n) {
        double scale = 1.0;  // Hadamard: |det| ≤ Π ‖row‖
        for (int i = 0; i < n; ++i) {
            double row = 0.0;
            for (int j = 0; j < n; ++j) row += std::norm(a[static_cast<std::size_t>(i * n + j)]);
            scale *= std::sqrt(row);
        }
        C det = 1.0;
        for (int col = 0; col < n; ++col) {
            int p = col;
            for (int i = col + 1; i < n; ++i)
                if (std::abs(a[static_cast<std::size_t>(i * n + col)]) > std::abs(a[static_cast<std::size_t>(p * n + col)])) p = i;
            if (p != col) {
                det = -det;
                for (int j = 0; j < n; ++j) std::swap(a[static_cast<std::size_t>(col * n + j)], a[static_cast<std::size_t>(p * n + j)]);
            }
            const C piv = a[static_cast<std::size_t>(col * n + col)];
            det *= piv;
            if (piv == C(0.0)) return 0.0;
            for (int i = col + 1; i < n; ++i) {
                const C f = a[static_cast<std::size_t>(i * n + col)] / piv;
                for (int j = col; j < n; ++j) a[static_cast<std::size_t>(i * n + j)] -= f * a[static_cast<std::size_t>(col * n + j)];
            }
        }
        return std::abs(det) / scale;
    };
    // (every pad carries: with preload)
    for (const Layout& l : {kLayouts[3], kLayouts[4], Layout{4, 80, 0.5, 0.5, false, 0.5}}) {
        for (const double J : {0.0, 2e-4}) {
            for (const double spring : {0.0, 3e8}) {
                SCOPED_TRACE(describe(l) + ", PADJ " + std::to_string(J) + ", PIVK " + std::to_string(spring));
                DataSet d = bearing(l);
                for (int k = 1; k <= l.pads; ++k) {
                    d.PADJ[static_cast<std::size_t>(k)] = J;
                    d.PIVK[static_cast<std::size_t>(k)] = spring;
                }
                const TiltingPadPoint p = solved(d);
                for (const PadResult& pad : p.pads) ASSERT_TRUE(pad.carriesLoad);
                const RotorPadStability& st = p.stability;
                ASSERT_TRUE(st.computed) << st.reason;
                const int n = p.fullStiffness.n;
                EXPECT_EQ(2 * st.secondOrder + st.firstOrder,
                          2 * static_cast<int>(st.roots.size()) -
                              static_cast<int>(std::count_if(st.roots.begin(), st.roots.end(),
                                                             [](C r) { return r.imag() == 0.0; })));
                for (const C s : st.roots) {
                    std::vector<C> Z(static_cast<std::size_t>(n * n));
                    for (int i = 0; i < n; ++i)
                        for (int j = 0; j < n; ++j) {
                            C z = p.fullStiffness(i, j) + s * p.fullDamping(i, j);
                            if (i == j) z -= s * s * (i < 2 ? st.rotorMass : p.padInertia[static_cast<std::size_t>(i - 2)]);
                            Z[static_cast<std::size_t>(i * n + j)] = z;
                        }
                    EXPECT_LT(relativeDet(Z, n), 1e-8) << s;
                }
                // the two least damped (the journal's whirls) through the reduction
                for (std::size_t r = 0; r < 2; ++r) {
                    const C s = st.roots[r];
                    C Zr[2][2];
                    ASSERT_TRUE(dynamics::journalImpedance(p.fullStiffness, p.fullDamping, p.padInertia, s, Zr));
                    // against the size of the terms it balances
                    const double size = std::max({std::abs(Zr[0][0]), std::abs(Zr[1][1]), std::abs(Zr[0][1]),
                                                  std::abs(Zr[1][0]), st.rotorMass * std::norm(s)});
                    for (int i = 0; i < 2; ++i) Zr[i][i] -= st.rotorMass * s * s;
                    EXPECT_LT(std::abs(Zr[0][0] * Zr[1][1] - Zr[0][1] * Zr[1][0]) / (size * size), 1e-7) << s;
                }
                const double w = kPi * d.OBR / 30;
                C Zw[2][2];
                ASSERT_TRUE(dynamics::journalImpedance(p.fullStiffness, p.fullDamping, p.padInertia, C(0, w), Zw));
                for (int i = 0; i < 2; ++i)
                    for (int j = 0; j < 2; ++j) {
                        const auto I = static_cast<std::size_t>(i), J2 = static_cast<std::size_t>(j);
                        EXPECT_NEAR(Zw[i][j].real(), p.stiffness[I][J2], 1e-9 * largestDirect(p.stiffness));
                        EXPECT_NEAR(Zw[i][j].imag(), w * p.damping[I][J2], 1e-9 * w * largestDirect(p.damping));
                    }
            }
        }
    }
}

