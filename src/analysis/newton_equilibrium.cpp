/*
 * Runs a damped Newton search for the journal-centre equilibrium through the two NewtonFilm
 * callbacks. Each step takes the stiffness at the current point, solves the 2×2 system by Cramer's
 * rule and shortens the step to a length limit and a reach inside the clearance. A line search
 * then halves that step until the imbalance drops.
 */
#include "analysis/newton_equilibrium.hpp"

#include <algorithm>
#include <cmath>

namespace talwen::analysis {

namespace {

// A per-component test, the same as the step search's, so both searches end on the same criterion.
bool within(const ForceImbalance& e, double tolerance) {
    return std::fabs(e.EX) < tolerance && std::fabs(e.EY) < tolerance;
}

double size(const ForceImbalance& e) { return std::hypot(e.EX, e.EY); }

// The largest t in (0, 1] with |(X, Y) + t·(dX, dY)| ≤ reach.
double withinReach(double X, double Y, double dX, double dY, double reach) {
    const double a = dX * dX + dY * dY;
    const double b = 2.0 * (X * dX + Y * dY);
    const double c = X * X + Y * Y - reach * reach;  // ≤ 0: the point lies within reach
    // A zero step, or a full step that ends within reach, is taken whole.
    if (a == 0.0 || X * X + Y * Y + b + a <= reach * reach) return 1.0;
    // With c ≤ 0 the roots have opposite signs or one is zero, so the larger root is the crossing
    // ahead. Example: X = Y = 0, d = (1, 0) and reach 0.5 give t = 0.5.
    const double root = (-b + std::sqrt(std::max(b * b - 4.0 * a * c, 0.0))) / (2.0 * a);
    return std::clamp(root, 0.0, 1.0);
}

}  // namespace

NewtonEnd newtonEquilibrium(const NewtonFilm& film, double X, double Y, const ForceImbalance& at, double tolerance,
                            int evaluations) {
    NewtonEnd end;
    end.X = X;
    end.Y = Y;
    ForceImbalance here = at;
    const auto notFound = [&] {
        end.outcome = Outcome{};
        end.outcome.status = Status::EquilibriumNotFound;
        return end;
    };
    for (;;) {
        // Tested before anything else, so a start already within tolerance costs no stiffness
        // solution.
        if (within(here, tolerance)) return end;
        // The budget counts evaluations, not steps; a step's halvings use it up too.
        if (end.evaluations >= evaluations) return notFound();

        Matrix2 J{};
        const Outcome o = film.stiffness(J);
        ++end.steps;
        if (!o.completed()) {
            end.outcome = o;
            return end;
        }
        // 2×2 inverse by Cramer's rule; a singular or non-finite Jacobian ends the search.
        const double det = J[0][0] * J[1][1] - J[0][1] * J[1][0];
        if (!std::isfinite(det) || det == 0.0) return notFound();
        double dX = -(J[1][1] * here.EX - J[0][1] * here.EY) / det;
        double dY = -(-J[1][0] * here.EX + J[0][0] * here.EY) / det;
        if (!std::isfinite(dX) || !std::isfinite(dY)) return notFound();
        const double length = std::hypot(dX, dY);
        // Only the length is capped; the direction is kept.
        if (length > kNewtonMaxStep) {
            dX *= kNewtonMaxStep / length;
            dY *= kNewtonMaxStep / length;
        }
        const double eps = std::hypot(end.X, end.Y);
        // Inside the clearance, the reach is half way to the bush: eps = 0.6 gives 0.8. From eps ≥
        // 1 the step may not go outward.
        const double reach = eps < 1.0 ? eps + 0.5 * (1.0 - eps) : eps;
        double t = withinReach(end.X, end.Y, dX, dY, reach);

        // Line search: the first trial that lowers |E|, else the smallest.
        const double before = size(here);
        // Stops at the first trial that lowers |E| or lands within tolerance. Failing that, it
        // stops after kNewtonHalvings halvings or when the budget runs out, and takes that last,
        // smallest trial.
        for (int halving = 0;; ++halving) {
            const double x = end.X + t * dX;
            const double y = end.Y + t * dY;
            const ForceImbalance trial = film.evaluate(x, y);
            ++end.evaluations;
            if (!trial.outcome.completed()) {
                end.X = x;
                end.Y = y;
                end.outcome = trial.outcome;
                return end;
            }
            const bool lower = size(trial) < before;
            if (lower || within(trial, tolerance) || halving == kNewtonHalvings ||
                end.evaluations >= evaluations) {
                end.X = x;
                end.Y = y;
                here = trial;
                break;
            }
            t *= 0.5;
        }
    }
}

}  // namespace talwen::analysis
