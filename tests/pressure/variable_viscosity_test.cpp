// The pressure of a wedge whose viscosity varies over the film
// (pressure/variable_viscosity.hpp), over a table of film wedges: sizes, odd
// shapes, cavitating and not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "film/film.hpp"
#include "model/array.hpp"
#include "model/events.hpp"
#include "pressure/relaxation.hpp"
#include "pressure/reynolds.hpp"
#include "pressure/variable_viscosity.hpp"
#include "support/wedge.hpp"

namespace {

using namespace talwen;
using namespace talwen::pressure;

const double PI = 4.0 * std::atan(1.0);

struct FilmCase {
    const char* name;
    int NFI, NZ;
    double fromDeg, toDeg;  // the wedge's arc
    double ZL;              // L/D
    double EPS, GAMdeg;     // journal position
    double supply;          // supply pressure on the wedge's end rows (units of P0)
};

// Columns: name, lines around, axial lines, arc [deg], L/D, eccentricity, attitude [deg], supply.
const FilmCase kFilms[] = {
    {"Tiny3x3", 3, 3, 10, 170, 0.5, 0.5, 90, 0.0},
    {"OneInteriorAxialLine", 9, 2, 10, 170, 0.5, 0.5, 90, 0.0},
    {"FullFilmSupplied", 33, 9, 200, 340, 0.8, 0.3, 270, 0.2},
    {"HalfCavitated", 41, 11, 10, 350, 0.8, 0.7, 180, 0.01},
    {"MostlyCavitated", 25, 7, 100, 260, 0.5, 0.6, 90, 0.0},
    {"NarrowPad", 17, 21, 0, 40, 1.0, 0.8, 10, 0.0},
    {"EvenLinesWide", 60, 6, 5, 355, 0.4, 0.5, 200, 0.05},
    {"Tall", 12, 40, 20, 160, 1.5, 0.4, 110, 0.0},
};

void PrintTo(const FilmCase& c, std::ostream* os) { *os << c.name; }

// One wedge (the whole grid) with its film and the fields of both solves.
struct FilmWedge {
    Wedge w;
    SolverLimits lim;
    double DZ;
    Array1 H, DHQ, DI, EI, F1I, WI, POM1;
    Array2 P, M;
    ViscousCoefficients c;
    EventLog events;

    explicit FilmWedge(const FilmCase& f)
        : H(f.NFI), DHQ(f.NFI), DI(f.NFI), EI(f.NFI), F1I(f.NFI), WI(f.NFI), POM1(f.NFI), P(f.NFI, f.NZ),
          M(f.NFI, f.NZ), c(f.NFI, f.NZ) {
        w = talwen::testing::singleWedge(f.NFI, f.fromDeg * PI / 180, f.toDeg * PI / 180);
        lim = SolverLimits{f.ZL, 20000, 1e-12, f.NZ};
        DZ = f.ZL / (f.NZ - 1);
        film::SZCZEL(f.EPS, f.GAMdeg * PI / 180, 0.0, 0.0, w, H, DHQ);
        M.fill(1.0);
        supply(f.supply);
    }
    void supply(double PZ) {
        P.fill(0.0);
        for (int j = 1; j <= lim.NZ - 1; ++j) {
            P(w.IFP, j) = PZ;
            P(w.IFK, j) = PZ;
        }
    }
    // A film that heats along the arc and towards the edges, as a film does:
    // M falls by `fall` from the first line to the last and by half of that
    // from the mid-plane to the edge.
    void heated(double fall) {
        for (int k = 1; k <= w.NFI; ++k)
            for (int j = 1; j <= lim.NZ; ++j) {
                const double along = double(k - 1) / (w.NFI - 1), out = double(j - 1) / (lim.NZ - 1);
                M(k, j) = 1.0 - fall * along - 0.5 * fall * out * out;
            }
    }
    Outcome isoviscous(double& WX, double& WY, std::optional<relaxation::Path> path) {
        lim.path = path;
        return NOSREY(H, DHQ, NodeCoefficients{DI, EI, F1I, WI}, POM1, w, DZ, lim, P, WX, WY, events);
    }
    Outcome viscous(double& WX, double& WY) {
        return solveViscous(H, DHQ, M, c, POM1, w, DZ, lim, P, WX, WY, events);
    }
};

class ViscousWedge : public ::testing::TestWithParam<FilmCase> {};

// One viscosity: the coefficients are today's to the bit, and so the pressure
// and the force, on the scalar path and on the widest this processor runs.
TEST_P(ViscousWedge, OneViscosityGivesTheIsoviscousPressureBitForBit) {
    for (const auto path : {relaxation::Path::Scalar, relaxation::activePath()}) {
        FilmWedge iso(GetParam()), vis(GetParam());
        double WX0, WY0, WX1, WY1;
        ASSERT_TRUE(iso.isoviscous(WX0, WY0, path).completed());
        ASSERT_TRUE(vis.viscous(WX1, WY1).completed());
        ASSERT_TRUE(uniformOver(vis.M, vis.w, vis.lim.NZ));
        for (int k = vis.w.IFP + 1; k <= vis.w.IFK - 1; ++k)
            for (int j = 1; j <= vis.lim.NZ - 1; ++j) {
                ASSERT_EQ(vis.c.DI(k, j), iso.DI(k));
                ASSERT_EQ(vis.c.EI(k, j), iso.EI(k));
                ASSERT_EQ(vis.c.FN(k, j), iso.F1I(k));
                ASSERT_EQ(vis.c.FS(k, j), iso.F1I(k));
                ASSERT_EQ(vis.c.WI(k, j), iso.WI(k));
            }
        EXPECT_EQ(vis.P.values(), iso.P.values()) << relaxation::name(path);
        EXPECT_EQ(WX1, WX0);
        EXPECT_EQ(WY1, WY0);
    }
}

// A converged field of a heated film balances the flows of the generalised
// Reynolds equation at every node that carries pressure: the flux through
// each face, with the viscosity of the face the mean of its two nodes', in
// and out of the node against the wedge's source (multiplied out, not
// through the node coefficients).
TEST_P(ViscousWedge, HeatedFilmBalancesTheFlowsAtEveryNode) {
    FilmWedge f(GetParam());
    f.heated(0.6);
    double WX, WY;
    ASSERT_TRUE(f.viscous(WX, WY).completed());
    const double DFI = f.w.DFI, s = (DFI / f.DZ) * (DFI / f.DZ);
    double largest = 0.0, worst = 0.0, thickest = 0.0;
    for (int k = 1; k <= f.w.NFI; ++k) thickest = std::max(thickest, f.H(k));
    for (int k = 2; k <= f.w.NFI - 1; ++k)
        for (int j = 1; j <= f.lim.NZ - 1; ++j) {
            largest = std::max(largest, f.P(k, j));
            if (f.P(k, j) == 0.0) continue;
            const int below = j == 1 ? 2 : j - 1;
            const double H3 = f.H(k) * f.H(k) * f.H(k), t = 1.5 * f.DHQ(k) / f.H(k) * DFI;
            auto face = [&](int kk, int jj) { return 0.5 * (f.M(k, j) + f.M(kk, jj)); };
            const double flows = H3 * (1 + t) / face(k + 1, j) * (f.P(k + 1, j) - f.P(k, j)) +
                                 H3 * (1 - t) / face(k - 1, j) * (f.P(k - 1, j) - f.P(k, j)) +
                                 s * H3 / face(k, j + 1) * (f.P(k, j + 1) - f.P(k, j)) +
                                 s * H3 / face(k, below) * (f.P(k, below) - f.P(k, j));
            worst = std::max(worst, std::fabs(flows - 6.0 * f.DHQ(k) * DFI * DFI));
        }
    // the flows of the largest pressure over a cell are of the order of H³·P·(1 + s)
    const double scale = thickest * thickest * thickest * largest * (1.0 + s);
    if (largest > 0.0) {
        EXPECT_LT(worst, 1e-7 * scale) << "largest pressure " << largest;
    }
}

// The viscosity scales the pressure: five times the viscosity everywhere,
// five times the pressure (to rounding); a hotter film carries less.
TEST_P(ViscousWedge, PressureScalesWithTheViscosityAndFallsAsTheFilmHeats) {
    if (GetParam().supply != 0.0) GTEST_SKIP() << "the supply pressure does not scale";
    FilmWedge cold(GetParam()), thick(GetParam()), hot(GetParam());
    thick.M.fill(5.0);
    hot.heated(0.5);
    double WX0, WY0, WX1, WY1, WX2, WY2;
    ASSERT_TRUE(cold.viscous(WX0, WY0).completed());
    ASSERT_TRUE(thick.viscous(WX1, WY1).completed());
    ASSERT_TRUE(hot.viscous(WX2, WY2).completed());
    const double F0 = std::hypot(WX0, WY0);
    if (F0 == 0.0) GTEST_SKIP() << "no film force";
    EXPECT_NEAR(WX1, 5.0 * WX0, 1e-8 * F0);
    EXPECT_NEAR(WY1, 5.0 * WY0, 1e-8 * F0);
    EXPECT_LT(std::hypot(WX2, WY2), F0);
}

INSTANTIATE_TEST_SUITE_P(Films, ViscousWedge, ::testing::ValuesIn(kFilms),
                         [](const auto& info) { return std::string(info.param.name); });

// A wedge that cannot settle ends as the isoviscous solve does: a warning at
// each of the four factors, then StaticSolverLimit.
TEST(ViscousWedge, SweepLimitWarnsFourTimesThenStops) {
    FilmWedge f(kFilms[2]);
    f.heated(0.3);
    f.lim.IMAX = 2;
    f.lim.TOL = 1e-15;
    double WX, WY;
    const Outcome o = f.viscous(WX, WY);
    EXPECT_EQ(o.status, Status::StaticSolverLimit);
    EXPECT_EQ(o.retries, 3);
    EXPECT_EQ(f.events.events.size(), 4u);
}

}  // namespace
