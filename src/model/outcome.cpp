#include "model/outcome.hpp"

#include <cmath>
#include <sstream>

#include "model/derived.hpp"
#include "model/plausibility.hpp"

namespace talwen {

namespace {

std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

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
            return "no equilibrium within " + isom +
                   " evaluations (ISO>ISOM); raise ISOM (record F item 5) or start nearer the operating "
                   "point (EPS and GAM in record A)";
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
    return "unknown";
}

}  // namespace

std::string reason(const Outcome& o) {
    if (o.detail) return *o.detail;
    return describe(o, "IMAX", "ISOM");
}

std::string reason(const Outcome& o, const Derived& d) {
    if (o.detail) return *o.detail;
    std::string text = describe(o, "IMAX = " + std::to_string(d.limits.sweepLimit),
                                "ISOM = " + std::to_string(d.limits.equilibriumLimit));
    const double ratio = d.geometry.clearanceRatio;
    if (!o.completed() && o.status != Status::Interrupted && !plausible::kClearanceRatio.contains(ratio)) {
        // A solver limit or an odd start is then a symptom: the usual advice
        // (more sweeps, a finer grid) would not help.
        const std::size_t advice = text.find("; ");
        if (advice != std::string::npos && (o.status == Status::StaticSolverLimit ||
                                            o.status == Status::PerturbationSolverLimit)) {
            text.erase(advice);
        }
        text += "; the clearance ratio 2*CR/D = " + number(ratio) + " is outside the usual " +
                number(plausible::kClearanceRatio.low) + " .. " + number(plausible::kClearanceRatio.high) +
                ": check units (CR in record B item 5 is in metres)";
    }
    return text;
}

}  // namespace talwen
