/*
 * Turns an Outcome into a one-line English reason. `describe` picks the text by status and fills
 * in the sweep and evaluation limits it is given, either as bare names or as "IMAX = n" figures
 * taken from a Derived. `padReason` words tilting-pad outcomes, first by how the pad equilibrium
 * failed and then by status when a pad is named. Both `reason` overloads hand pad-worded outcomes
 * to `padReason`. The Derived overload also adds a units hint when the clearance ratio lies
 * outside the plausible range.
 */
#include "model/outcome.hpp"

#include <cmath>
#include <sstream>

#include "model/derived.hpp"
#include "model/plausibility.hpp"

namespace talwen {

namespace {

// Default stream formatting gives six significant digits, so 1.23456789 prints as "1.23457" and
// 2e-4 as "0.0002".
std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Empty for wedge 0. Wedge 2 gives " in wedge 2", which is spliced straight after the status
// words.
std::string inWedge(const Outcome& o) { return o.wedge > 0 ? " in wedge " + std::to_string(o.wedge) : ""; }

// `limit` is the figure of the data set when known, else the item's name.
std::string describe(const Outcome& o, const std::string& imax, const std::string& isom) {
    switch (o.status) {
        case Status::Completed:
            return "completed";
        case Status::StartInsideBush:
            return "the start position puts the journal into the bush" + inWedge(o) +
                   " (film below HGRW on line " + std::to_string(o.line) +
                   "); give a smaller start EPS or another GAM (record A items 3 and 4)";
        case Status::EquilibriumNotFound:
            // Zero Newton evaluations means only the step search ran, so the text points the user
            // to `talwen run` to continue from its last point.
            if (o.newtonEvaluations == 0) {
                // The classic run: its step search alone. Neither more steps
                // nor a nearer start help the step search at light loads.
                return "no equilibrium within " + isom +
                       " evaluations of the step search (ISO>ISOM); `talwen run` in this folder goes on from "
                       "its last point by Newton's method on the film stiffness";
            }
            // Both searches ran: Newton's method continued from the step search's last point and
            // still failed.
            if (o.classicEvaluations > 0) {
                return "no equilibrium: the step search used its " + isom + " evaluations and Newton's method " +
                       std::to_string(o.newtonEvaluations) + " more from its last point without balancing the load";
            }
            // Only Newton's method ran, starting from the start position.
            return "no equilibrium within " + std::to_string(o.newtonEvaluations) +
                   " evaluations of Newton's method from the start position";
        case Status::StaticSolverLimit:
            return "static pressure solver did not converge" + inWedge(o) + " within " + imax +
                   " sweeps at each of 4 relaxation factors (IP=IMAX in SOR); raise IMAX (record F item 3) "
                   "or TOL (item 2)";
        case Status::PerturbationSolverLimit:
            return "perturbed pressure solver did not converge" + inWedge(o) + " within " + imax +
                   " sweeps (IP=IMAX in SOR1); raise IMAX (record F item 3) or TOL (item 2)";
        case Status::SingularSystem:
            return "the linear system has no solution (singular)";
        case Status::RootsNotFound:
            return "a root of the characteristic polynomial was not found (IER=" + std::to_string(o.code) + ")";
        case Status::Interrupted:
            return "interrupted";
        case Status::NonFiniteFilmForce:
            return "the film force of evaluation " + std::to_string(o.iterations) +
                   " is not finite; check the magnitudes and units of the data set (metres / rpm / Pa*s)";
        case Status::NonFiniteResult:
            return std::string("the result ") + (o.quantity ? o.quantity : "?") +
                   " is not finite; check the magnitudes and units of the data set (metres / rpm / Pa*s)";
    }
    // Reached only for a value outside the listed statuses, because every case returns.
    return "unknown";
}

// `std::to_string` of a double: fixed, six decimals.
std::string fixed(double v) { return std::to_string(v); }

// The reason of a tilting-pad bearing whose equilibrium was not found or
// one of whose pads stopped the calculation; empty for any other outcome.
std::string padReason(const Outcome& o) {
    // Built even when `pad` is 0, but it is only used in texts that name a pad.
    const std::string k = std::to_string(o.pad);
    switch (o.padEquilibrium) {
        case PadEquilibrium::NoBalancingTilt:
            return "no tilt of pad " + k + " balances its film moment with the journal at eps = " + fixed(o.eps) +
                   " (the pad's film would reach the floor first)";
        case PadEquilibrium::NoStiffness:
            return "no equilibrium of the tilting-pad bearing: the film has no stiffness at eps = " + fixed(o.eps);
        case PadEquilibrium::WithinSteps:
            return "no equilibrium of the tilting-pad bearing within ISOM = " + std::to_string(o.iterations) +
                   " Newton steps: the film force misses the load by " + number(o.imbalance) +
                   " of it (DOKW = " + number(o.tolerance) + ")";
        case PadEquilibrium::NoStepLowers:
            return "no equilibrium of the tilting-pad bearing to DOKW = " + number(o.tolerance) +
                   ": no step from eps = " + number(o.eps) + " lowers the imbalance of " + number(o.imbalance) +
                   " of the load (pads that hardly carry switch between carrying and not; a larger DOKW ends there)";
        case PadEquilibrium::None:
            break;
    }
    // No pad-equilibrium kind and no pad: this is not a pad outcome, so the result is empty.
    if (o.pad == 0) return {};
    switch (o.status) {
        case Status::StartInsideBush:
            return "the journal lies inside pad " + k + " at the start position (film below HGRW)";
        case Status::StaticSolverLimit:
            return "the pressure of pad " + k + " did not converge within IMAX sweeps";
        case Status::PerturbationSolverLimit:
            return "a perturbed pressure of pad " + k + " did not converge within IMAX sweeps";
        case Status::NonFiniteFilmForce:
            return "the film force of pad " + k + " is not finite";
        // Any other status of a named pad falls back to the generic text, with the limits named
        // but not valued.
        default:
            return describe(o, "IMAX", "ISOM");
    }
}

// A pad's reason is its own: the limits of the data set and the unit hint
// are not added to it.
bool wordedByPads(const Outcome& o) {
    // Interrupted always takes the generic path, even when a pad or a pad-equilibrium kind is set.
    return o.status != Status::Interrupted && (o.pad != 0 || o.padEquilibrium != PadEquilibrium::None);
}

}  // namespace

std::string reason(const Outcome& o) {
    // Without a Derived, the limits stay as the bare names IMAX and ISOM.
    if (wordedByPads(o)) return padReason(o);
    return describe(o, "IMAX", "ISOM");
}

std::string reason(const Outcome& o, const Derived& d) {
    if (wordedByPads(o)) return padReason(o);
    // The limits become figures, e.g. "IMAX = 500 sweeps", so the user sees the value that was
    // met.
    std::string text = describe(o, "IMAX = " + std::to_string(d.limits.sweepLimit),
                                "ISOM = " + std::to_string(d.limits.equilibriumLimit));
    const double ratio = d.geometry.clearanceRatio;
    // Completed and interrupted outcomes never get the hint. Failures get it only when 2*CR/D lies
    // outside 2e-4 .. 1e-2.
    if (!o.completed() && o.status != Status::Interrupted && !plausible::kClearanceRatio.contains(ratio)) {
        // A solver limit or an odd start is then a symptom: the usual advice
        // (more sweeps, a finer grid) would not help.
        const std::size_t advice = text.find("; ");
        // Only solver-limit advice is cut. The first "; " starts the "raise IMAX" advice, so the
        // text ends at "(IP=IMAX in SOR)". Advice for other statuses, such as a smaller start EPS,
        // is kept.
        if (advice != std::string::npos && (o.status == Status::StaticSolverLimit ||
                                            o.status == Status::PerturbationSolverLimit)) {
            text.erase(advice);
        }
        // For example, CR typed in millimetres as 0.1 with D = 1 m gives a ratio of 0.2. That is
        // outside 0.0002 .. 0.01, so the unit hint is appended.
        text += "; the clearance ratio 2*CR/D = " + number(ratio) + " is outside the usual " +
                number(plausible::kClearanceRatio.low) + " .. " + number(plausible::kClearanceRatio.high) +
                ": check units (CR in record B item 5 is in metres)";
    }
    return text;
}

}  // namespace talwen
