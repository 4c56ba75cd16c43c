// Newton's method for the equilibrium of the journal centre.
//
// The residual is the force imbalance of the step search (diad.hpp), in units
// of the load number:
//
//     E(X, Y) = (SOZ·cos ALFW + WX/AL4,  SOZ·sin ALFW + WY/AL4),
//
// and its derivative is the film stiffness the perturbation solutions give
// at the static solution of the last evaluation (coefficients.hpp:
// C_ij = ∂W_i/∂X_j), over AL4; the groove force does not move with the
// journal. A step solves J·d = −E. It is safeguarded twice:
//   - inside the clearance: the step ends at most half way from the current
//     eccentricity to the bush (|X + d| ≤ |X| + (1 − |X|)/2), and is at most
//     kNewtonMaxStep long;
//   - a line search on |E|: a trial that does not lower |E| is halved, up to
//     kNewtonHalvings times; when none does, the smallest trial is taken and
//     the stiffness is solved there afresh.
// The pressure fields stay where the last evaluation left them, so every
// static solution starts from the field of the point before.
//
// The search ends as the step search does: |EX| < tolerance and
// |EY| < tolerance (tolerance = SOZ·DOKW), so both agree within it.
#pragma once

#include <functional>

#include "model/outcome.hpp"
#include "model/results.hpp"

namespace talwen::analysis {

// The longest Newton step [CR].
inline constexpr double kNewtonMaxStep = 0.5;
// Halvings of a step that does not lower the imbalance.
inline constexpr int kNewtonHalvings = 6;
// Evaluations the Newton search may make when ISOM allows fewer.
inline constexpr int kNewtonEvaluations = 60;

// One evaluation of the residual at the journal centre (X, Y) [CR]: its
// outcome (a stop of a pressure solution ends the search with it) and E.
struct ForceImbalance {
    Outcome outcome;
    double EX = 0, EY = 0;
};

// What the search needs from the film:
//   evaluate   the residual at (X, Y); the static solution stays in the
//              work arrays for `stiffness`.
//   stiffness  ∂E/∂(X, Y) about the static solution of the last evaluation
//              (J[i][j] = ∂E_i/∂X_j), or the outcome of a perturbed solution
//              that stopped.
struct NewtonFilm {
    std::function<ForceImbalance(double X, double Y)> evaluate;
    std::function<Outcome(Matrix2& J)> stiffness;
};

struct NewtonEnd {
    Outcome outcome;       // Completed, EquilibriumNotFound or the stop of a solution
    double X = 0, Y = 0;   // the last point evaluated (the equilibrium when completed)
    int evaluations = 0;   // evaluations made by the search
    int steps = 0;         // stiffness solutions made
};

// Searches from (X, Y), where the residual `at` was evaluated last, until the
// residual is within `tolerance` or `evaluations` further evaluations have
// been made (EquilibriumNotFound). A stiffness that cannot be inverted ends
// it as EquilibriumNotFound too.
NewtonEnd newtonEquilibrium(const NewtonFilm& film, double X, double Y, const ForceImbalance& at, double tolerance,
                            int evaluations);

}  // namespace talwen::analysis
