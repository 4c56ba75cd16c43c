// The film temperature of a wedge (thermal/film_energy.hpp): closed forms of
// a plain Couette film, heat and mass balances and the maximum principle of
// a loaded film.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "film/film.hpp"
#include "model/events.hpp"
#include "pressure/variable_viscosity.hpp"
#include "support/wedge.hpp"
#include "thermal/film_energy.hpp"

namespace {

using namespace talwen;
using namespace talwen::thermal;

const double PI = 4.0 * std::atan(1.0);

// A 100 mm journal, 145 um clearance, 2000 rpm, VG 32 oil near 40 C.
struct Film {
    static constexpr double R = 0.05, C = 145e-6, omega = 2000 * 2 * 3.141592653589793 / 60, mu0 = 0.0277;
    static constexpr double rhoCp = 1.72e6, k = 0.13;
    Wedge w;
    int NZ;
    double DZ, ZL;
    Array1 H, DHQ, h, POM1, bore;
    Array2 P, p, mu, M, T;

    Film(int NFI, int NZ_, double fromDeg, double toDeg, double ZL_)
        : NZ(NZ_), DZ(ZL_ / (NZ_ - 1)), ZL(ZL_), H(NFI), DHQ(NFI), h(NFI), POM1(NFI), bore(NFI), P(NFI, NZ_),
          p(NFI, NZ_), mu(NFI, NZ_), M(NFI, NZ_), T(NFI, NZ_) {
        w = talwen::testing::singleWedge(NFI, fromDeg * PI / 180, toDeg * PI / 180);
        mu.fill(mu0);
        M.fill(1.0);
        H.fill(1.0);
        DHQ.fill(0.0);
        for (int i = 1; i <= NFI; ++i) h(i) = C;
        for (int j = 1; j <= NZ; ++j) T(1, j) = 40.0;
    }
    // The pressure of the journal at (EPS, GAM) with the supply pressure PZ [Pa].
    void loaded(double EPS, double GAMdeg, double PZ = 0.0) {
        film::SZCZEL(EPS, GAMdeg * PI / 180, 0.0, 0.0, w, H, DHQ);
        const double P0 = mu0 * omega / ((C / R) * (C / R));
        for (int j = 1; j <= NZ - 1; ++j) P(1, j) = P(w.NFI, j) = PZ / P0;
        pressure::ViscousCoefficients c(w.NFI, NZ);
        EventLog events;
        double WX, WY;
        const pressure::SolverLimits lim{ZL, 20000, 1e-10, NZ};
        ASSERT_TRUE(pressure::solveViscous(H, DHQ, M, c, POM1, w, DZ, lim, P, WX, WY, events).completed());
        for (int i = 1; i <= w.NFI; ++i) {
            h(i) = C * H(i);
            for (int j = 1; j <= NZ; ++j) p(i, j) = P0 * P(i, j);
        }
    }
    FilmOfWedge of() const { return FilmOfWedge{w, NZ, DZ, R, omega, &h, &p, &mu, rhoCp, k}; }
    FilmHeat solve(Walls kind, double TB = 40.0, double TJ = 40.0) {
        bore.fill(TB);
        return solveFilmTemperature(of(), FilmWalls{kind, &bore, TJ}, T, 1e-9, 100000);
    }
};

// A film of one thickness without pressure: the Couette flow U h/2 carries
// the shear heat mu U^2/h, so the oil warms by 2 mu U x/(rho c_p h^2) along
// an arc x, the same at every axial line; nothing leaves at the side.
TEST(FilmTemperature, AdiabaticCouetteFilmWarmsLinearly) {
    Film f(41, 9, 0.0, 120.0, 0.4);
    const FilmHeat heat = f.solve(Walls::Adiabatic);
    ASSERT_TRUE(heat.converged);
    const double arc = Film::R * 120.0 * PI / 180;
    const double rise = 2.0 * Film::mu0 * Film::R * Film::omega * arc / (Film::rhoCp * Film::C * Film::C);
    EXPECT_NEAR(heat.outflowTemperature, 40.0 + rise, 1e-9 * rise);
    for (int j = 1; j <= f.NZ; ++j) EXPECT_NEAR(f.T(41, j), 40.0 + rise, 1e-9 * rise) << "line " << j;
    EXPECT_EQ(heat.sideLeakage, 0.0);
    EXPECT_NEAR(heat.outflow, heat.inflow, 1e-12 * heat.inflow);
    EXPECT_NEAR(heat.enthalpyOut, heat.dissipation, 1e-9 * heat.dissipation);
    EXPECT_EQ(heat.toBush, 0.0);
    EXPECT_EQ(heat.toJournal, 0.0);
}

// Between walls at one temperature a long Couette film settles where the
// walls take all its shear heat: T = T_wall + mu U^2/(12 k), half of it
// through each wall; what the oil carries out plus what the walls take is
// the shear heat.
TEST(FilmTemperature, CouetteFilmBetweenWallsSettlesAtTheConductionLimit) {
    Film f(341, 5, 0.0, 340.0, 0.4);
    const FilmHeat heat = f.solve(Walls::Conducting, 45.0, 45.0);
    ASSERT_TRUE(heat.converged);
    const double U = Film::R * Film::omega;
    const double limit = 45.0 + Film::mu0 * U * U / (12.0 * Film::k);
    // rho c_p (U h/2) dT/dx = (12 k/h)(limit - T): T approaches the limit over rho c_p U h^2/(24 k)
    const double settling = Film::rhoCp * U * Film::C * Film::C / (24.0 * Film::k);
    const double arc = Film::R * 340.0 * PI / 180;
    const double closed = limit + (40.0 - limit) * std::exp(-arc / settling);
    EXPECT_NEAR(heat.outflowTemperature, closed, 0.01 * (limit - 40.0));  // first-order upwind, 1 deg steps
    EXPECT_NEAR(heat.toBush, heat.toJournal, 1e-9 * std::fabs(heat.toBush));
    EXPECT_NEAR(heat.enthalpyOut + heat.toBush + heat.toJournal, heat.dissipation, 1e-9 * heat.dissipation);
}

struct LoadedCase {
    const char* name;
    double EPS, GAMdeg, supplyPa;
    bool reforms;  // the film ruptures and forms again inside the wedge: the pressure field loses oil there
};

void PrintTo(const LoadedCase& c, std::ostream* os) { *os << c.name; }

class LoadedFilm : public ::testing::TestWithParam<LoadedCase> {};

// A loaded film, 340 deg from the groove: no cell in an adiabatic film is
// colder than the oil that comes in (every source is heat); where the film
// does not form again after its rupture the flows leave as they came and
// carry out the shear heat, to the imbalance the discrete flows of the
// pressure field leave.
TEST_P(LoadedFilm, AdiabaticFilmKeepsItsBalancesAndIsNowhereColderThanItsInlet) {
    Film f(73, 11, 10.0, 350.0, 0.4);
    f.loaded(GetParam().EPS, GetParam().GAMdeg, GetParam().supplyPa);
    const FilmHeat heat = f.solve(Walls::Adiabatic);
    ASSERT_TRUE(heat.converged);
    double coldest = 1e9, hottest = -1e9;
    for (int i = 2; i <= 72; ++i)
        for (int j = 1; j <= f.NZ; ++j) {
            coldest = std::min(coldest, f.T(i, j));
            hottest = std::max(hottest, f.T(i, j));
        }
    EXPECT_GE(coldest, 40.0 - 1e-9);
    EXPECT_GT(hottest, 40.5);
    if (!GetParam().reforms) {
        EXPECT_NEAR(heat.outflow + heat.sideLeakage, heat.inflow, 5e-3 * heat.inflow);
        EXPECT_NEAR(heat.enthalpyOut, heat.dissipation, 1e-2 * heat.dissipation);
    }
    EXPECT_GT(heat.outflowTemperature, 40.0);
    EXPECT_GT(heat.sideTemperature, 40.0);
}

// Conducting walls at the inlet temperature take heat, so the film stays
// cooler than when adiabatic, nowhere colder than the walls.
TEST_P(LoadedFilm, WallsAtTheInletTemperatureCoolTheFilm) {
    Film a(73, 11, 10.0, 350.0, 0.4), c(73, 11, 10.0, 350.0, 0.4);
    a.loaded(GetParam().EPS, GetParam().GAMdeg, GetParam().supplyPa);
    c.loaded(GetParam().EPS, GetParam().GAMdeg, GetParam().supplyPa);
    const FilmHeat adiabatic = a.solve(Walls::Adiabatic);
    const FilmHeat walls = c.solve(Walls::Conducting);
    ASSERT_TRUE(walls.converged);
    EXPECT_LT(walls.outflowTemperature, adiabatic.outflowTemperature);
    EXPECT_GT(walls.toBush, 0.0);
    EXPECT_GT(walls.toJournal, 0.0);
    for (int i = 2; i <= 72; ++i) EXPECT_GE(c.T(i, 1), 40.0 - 1e-9) << "line " << i;
}

INSTANTIATE_TEST_SUITE_P(Films, LoadedFilm,
                         ::testing::Values(LoadedCase{"Light", 0.3, 180.0, 0.0, false},
                                           LoadedCase{"HeavyCavitated", 0.8, 180.0, 0.0, false},
                                           LoadedCase{"SuppliedBackFlow", 0.6, 60.0, 0.3e6, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
