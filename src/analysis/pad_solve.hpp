// One pad of a tilting-pad bearing (tilting_pad.hpp) as a fixed wedge: its
// geometry, one evaluation of its film at a journal position and tilt, the
// search of the tilt at which its moment vanishes, and what the pads give at
// the operating point (per-pad results, full matrices, the rotor on them).
// The parts of computeTiltingPad; nothing outside it calls them.
#pragma once

#include <vector>

#include "analysis/execution.hpp"
#include "model/data_set.hpp"
#include "model/derived.hpp"
#include "model/outcome.hpp"
#include "model/results.hpp"
#include "model/tilting_pad_results.hpp"
#include "model/work_arrays.hpp"

namespace talwen::analysis {

// Machined clearance c_p = c_b/(1 − m) of pad k [m].
double padClearance(const DataSet& ds, int pad);
// Lever of the tilt: the bore centre moves (R + c_p) per radian [m].
double lever(const DataSet& ds, int pad);
// The tangent t = (−sin φ_p, cos φ_p) of pad k's pivot; n = (t.y, −t.x).
struct Tangent {
    double x = 0, y = 0;
};
Tangent tangentOf(const DataSet& ds, int pad);
// nᵀ·J_f·n: the pad's radial stiffness along its pivot line with its tilt
// following (J_f = J − (J·t)(tᵀ·J)/(tᵀ·J·t)), in the film's sign.
double followingRadial(const Matrix2& J, const Tangent& t, double nx, double ny);
// An angle [deg] in [0, 360).
double wrapDeg(double a);

// What one pad gives at one position.
struct PadEvaluation {
    Outcome outcome;
    double Fx = 0, Fy = 0;  // film force on the journal [N]
    Matrix2 J{};            // ∂F/∂(journal − bore centre) [N/m], the fixed bores' sign
    Matrix2 B{};            // ∂F/∂(velocity) [N·s/m]
    long long nodeUpdates = 0;
    bool unloaded = false;  // no tilt balances it with pressure: left where its pressure vanishes
    // kept for the results at the operating point
    DataSet wedgeData;
    Derived derived;
    WorkArrays wa;
};

// What the solutions of one pad came to: its evaluations (static and
// perturbed) and their node updates.
struct PadWork {
    int solves = 0;
    long long nodeUpdates = 0;
};

// Solves pad k at (x, y, T) from a cleared field, with the perturbed
// solutions when `coefficients` is set, on the calling thread with the
// solver path and the cancel token of `exec`.
void evaluatePad(const DataSet& ds, int pad, double x, double y, double T, bool coefficients,
                 const ExecutionContext& exec, PadEvaluation& e);

// The tilt T [c_b] of pad k at which its film moment vanishes (to `tol` of
// its load) for the journal at (x, y), from the start T; with `scanFirst`
// picked by a scan of the pad's whole range. Ends with the pad evaluated at
// its tilt with its perturbed solutions (e.unloaded when no tilt balances
// it with pressure). False when a solution stops (e.outcome says why).
bool padTilt(const DataSet& ds, int pad, double x, double y, double& T, double tol, bool scanFirst,
             const ExecutionContext& exec, PadEvaluation& e, PadWork& work);

// The results at the operating point from each pad's last evaluation: the
// journal at c_b·(x, y), pad k at T[k-1] and pivot deflection U[k-1]; a pad
// whose force is below kUnloadedShare of `loadScale` carries nothing. Fills
// the journal, the pads and the sums of tp.
void padResults(const DataSet& ds, const std::vector<PadEvaluation>& ev, double x, double y,
                const std::vector<double>& T, const std::vector<double>& U, double loadScale, TiltingPadPoint& tp);

// The full matrices over (x, y, tilts, radial motions), their reduction at
// WHIRL times the shaft speed and the rotor on the pads, from each pad's
// last evaluation and tp.pads.
void padDynamics(const DataSet& ds, const std::vector<PadEvaluation>& ev, TiltingPadPoint& tp);

}  // namespace talwen::analysis
