// How a numerical procedure ended: completed, or the condition that stopped
// it with the figures that go with it. Numerical ends are values, never
// exceptions; exceptions are kept for refused input and broken preconditions.
#pragma once

#include <string>

namespace talwen {

enum class Status {
    Completed,
    StartInsideBush,          // the start position puts the journal into the bush
    EquilibriumNotFound,      // no force balance within ISOM iterations
    StaticSolverLimit,        // SOR: IMAX sweeps at every relaxation factor
    PerturbationSolverLimit,  // SOR1: IMAX sweeps
    SingularSystem,           // LINSET: no pivot in a column
    RootsNotFound,            // DPOLRT: IER ≠ 0
    Interrupted,              // stopped on request (CancelToken), e.g. by Ctrl-C
    NonFiniteFilmForce,       // an evaluation gave a film force that is not finite
    NonFiniteResult,          // a static result of the operating point is not finite
};

// How the equilibrium of a tilting-pad bearing was not found (Outcome::pad
// names the pad where one pad's calculation stopped it).
enum class PadEquilibrium {
    None,
    NoBalancingTilt,  // no tilt of the pad balances its moment at `eps` (its film would reach the floor)
    NoStiffness,      // the film has no stiffness at `eps`
    WithinSteps,      // ISOM Newton steps (`iterations`) left the `imbalance` above `tolerance`
    NoStepLowers,     // no step from `eps` lowers the `imbalance` (above `tolerance`)
};

struct Outcome {
    Status status = Status::Completed;
    int wedge = 0;       // the wedge where it stopped (0: none)
    int line = 0;        // the global circumferential line (start position inside the bush)
    int sweeps = 0;      // sweeps of the pressure solution that stopped
    int retries = 0;     // relaxation factors tried after the first (SOR)
    int iterations = 0;  // equilibrium iterations made (ISO)
    // EquilibriumNotFound after Newton's method: the evaluations of the step
    // search before it (0: Newton from the start) and of Newton's method
    // (0: the step search alone).
    int classicEvaluations = 0;
    int newtonEvaluations = 0;
    int code = 0;        // IER of the root finder
    const char* quantity = nullptr;  // the result that is not finite (NonFiniteResult)
    // Tilting pads: the pad whose calculation stopped (0: none or the
    // bearing as a whole), how the equilibrium was not found, and the
    // figures the reason quotes.
    int pad = 0;
    PadEquilibrium padEquilibrium = PadEquilibrium::None;
    double eps = 0;        // eccentricity ratio (to the assembled clearance) where it stopped
    double imbalance = 0;  // how far the film force misses the load, over the load
    double tolerance = 0;  // DOKW

    bool completed() const { return status == Status::Completed; }
};

// A short English reason, one line: what stopped the calculation. Sweeps and
// batch summaries show it; "completed" for a completed outcome.
std::string reason(const Outcome& o);

struct Derived;

// The same reason with the figures of the data set it was computed from (the
// limits that were met) and, when the data set looks mistyped (a clearance
// in millimetres), what most likely happened instead of generic advice.
std::string reason(const Outcome& o, const Derived& d);

}  // namespace talwen
