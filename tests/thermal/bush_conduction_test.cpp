// The bush of a fixed bore (thermal/bush_conduction.hpp): the ring's closed
// form under a uniform bore heat, the heat balance and the symmetry of a
// local heat.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "thermal/bush_conduction.hpp"

namespace {

using namespace talwen::thermal;

Bush ring(int cells, int rings) {
    return Bush{0.05, 0.1, 0.08, 50.0, 80.0, 40.0, cells, rings};
}

// A uniform heat Q into the bore: T(r) = T_a + Q/(h_o 2 pi R_o L) + Q ln(R_o/r)/(2 pi k L).
TEST(Bush, UniformBoreHeatFollowsTheRingsClosedForm) {
    const Bush b = ring(36, 81);
    const double Q = 500.0;
    BoreHeat heat{std::vector<double>(36, Q / 36), std::vector<double>(36, 0.0)};
    const BushTemperature t = solveBush(b, heat, {}, 1e-10);
    ASSERT_TRUE(t.converged);
    const double pi = std::numbers::pi;
    const double back = 40.0 + Q / (b.outerCoefficient * 2 * pi * b.outerRadius * b.length);
    const double bore = back + Q * std::log(b.outerRadius / b.boreRadius) / (2 * pi * b.conductivity * b.length);
    for (int c = 0; c < 36; ++c) EXPECT_NEAR(t.bore(c), bore, 2e-3 * (bore - 40.0)) << "cell " << c;
    EXPECT_NEAR(t.toBack, Q, 1e-6 * Q);
}

// Heat into one cell spreads evenly both ways round; the bore conductance
// (the film that takes heat back where it is cooler) keeps the balance.
TEST(Bush, LocalHeatSpreadsSymmetricallyAndBalances) {
    const Bush b = ring(40, 11);
    BoreHeat heat{std::vector<double>(40, 0.0), std::vector<double>(40, 0.2)};
    heat.source[10] = 300.0;
    for (int c = 0; c < 40; ++c) heat.source[static_cast<std::size_t>(c)] += 0.2 * 40.0;  // film at 40 C
    const BushTemperature t = solveBush(b, heat, {}, 1e-11);
    ASSERT_TRUE(t.converged);
    for (int d = 1; d < 20; ++d) EXPECT_NEAR(t.bore(10 + d), t.bore(10 - d + (10 - d < 0 ? 40 : 0)), 1e-7) << d;
    double intoBore = 0.0;
    for (int c = 0; c < 40; ++c) intoBore += heat.source[static_cast<std::size_t>(c)] - 0.2 * t.bore(c);
    EXPECT_NEAR(t.toBack, intoBore, 1e-6 * 300.0);
    EXPECT_GT(t.bore(10), t.bore(30));
}

}  // namespace
