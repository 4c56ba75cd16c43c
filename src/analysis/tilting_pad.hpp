// A tilting-pad journal bearing: pads on pivots that tilt until the film
// moment about every pivot vanishes, each pad computed as a fixed wedge whose
// bore centre moves with the tilt.
//
// Geometry of pad k (all lengths from the bearing centre; R = D/2, c_b = CR
// the assembled clearance, c_p = c_b/(1 − m) the machined pad clearance, m
// the preload, φ_p the pivot angle, n(φ) = (cos φ, sin φ)): the pad is an arc
// of radius R + c_p from its leading edge φ_p − POFF·β to its trailing edge
// φ_p + (1 − POFF)·β (β the arc; the journal surface moves from the leading
// to the trailing edge). Untilted, its bore centre lies (c_p − c_b) behind
// the pivot, at −(c_p − c_b)·n(φ_p), so that the pad surface at the pivot
// is c_b from the centred journal. A tilt δ [rad] turns the pad about the
// pivot, positive in the direction of rotation; to first order its bore
// centre moves by δ·(R + c_p)·(sin φ_p, −cos φ_p). With the journal centre
// at e = c_b·(x, y) the film of the tilted pad is
//
//     h(φ) = c_p − c_b·(x cos φ + y sin φ) − (c_p − c_b)·cos(φ − φ_p) − δ·(R + c_p)·sin(φ − φ_p),
//
// so a positive tilt closes the film towards the trailing edge and opens it
// at the leading edge. In the pad's own clearance this is the fixed wedge
// film H = 1 − EPSW·cos(φ − GAMW) of a journal at e/c_p about a bore centre
// at
//
//     XSW = −m·cos φ_p + (1 − m)·T·sin φ_p,   YSW = −m·sin φ_p − (1 − m)·T·cos φ_p,
//     T = δ·(R + c_p)/c_b (the tilt as a displacement of the bore centre, in c_b),
//
// which is how each pad is solved: with the film, Reynolds and perturbation
// routines of the fixed bores, on a grid of its own (NPFIP intervals along
// the arc, NPZ axially). The pad edges lie at ambient pressure (0); the
// supply pressure of record G is not applied to the pads.
//
// The film force F_k on the journal from pad k acts on the pad as −F_k along
// lines through the journal centre; its moment about the pivot, positive in
// the direction of the tilt, is
//
//     M_k = (R + c_p)·(cos φ_p·F_ky − sin φ_p·F_kx),
//
// zero when the pad's force passes through its pivot.
//
// Equilibrium: Newton's method on (x, y, T_1 .. T_N) for the force balance
// load + Σ F_k = 0 and M_k = 0, with the Jacobian from each pad's perturbed
// solutions (the tilt moves the film as a journal displacement along the
// pad's pivot tangent t_k = (−sin φ_p, cos φ_p) does, so the fixed wedge's
// four motions give every derivative). Every evaluation solves the pads from
// a cleared pressure field, so the pressure at the operating point is the
// fixed wedge's own, bit for bit, and does not depend on the path. A step
// that raises the residual or puts the journal into a pad is halved. With a
// load of 0 the journal stays at its start position and only the tilts are
// sought.
//
// Elastic pivots (PIVK(k) > 0, record K; 0 = rigid): pad k moves outwards
// along its pivot line n = n(φ_p) by u = P/k_piv, P = −n·F_k the film force
// on the pad along that line, and its film sees the journal at
// (x, y) − u·n/c_b. Each pad's u is found by Newton's method on
// k_piv·u − P(u) = 0 with dP/du = nᵀ·J_f·n (J_f its stiffness with its tilt
// following), every step a search of its tilt; the journal's Newton step
// takes J_f + (J_f·n)(nᵀ·J_f)/(k_piv − nᵀ·J_f·n), the pad and its spring in
// series. The full matrices get the radial motion u of each elastic pad as
// one more (massless) coordinate after the tilts — rather than a series
// combination of the 2 × 2 matrices, which would hold at one frequency only —
// with the spring, −k_piv, on its diagonal of the stiffness.
#pragma once

#include <string>

#include "analysis/task_pool.hpp"
#include "model/data_set.hpp"
#include "model/derived.hpp"
#include "model/tilting_pad_results.hpp"

namespace talwen::analysis {

// Angles of pad k [deg]: leading edge, trailing edge, pivot.
struct PadAngles {
    double leading = 0, trailing = 0, pivot = 0;
};
PadAngles padAngles(const DataSet& ds, int pad);

// The fixed-wedge data set of pad k for the journal at c_b·(x, y) and the
// pad's bore-centre displacement T [c_b]: one wedge over the pad's arc,
// clearance c_p, bore centre (XSW, YSW) as above, the journal as EPS, GAM
// [deg], no load, no supply pressure, the viscosity law already applied.
DataSet padWedge(const DataSet& ds, int pad, double x, double y, double T);

// Tilt δ [rad] of pad k for a bore-centre displacement T [c_b], and back.
double tiltOf(const DataSet& ds, int pad, double T);
double displacementOf(const DataSet& ds, int pad, double tiltRad);

// Solves the tilting-pad bearing of `ds` (NPAD ≥ 1, inputs checked): the
// equilibrium, then the per-pad results, the full matrices and their
// reduction at WHIRL times the shaft speed, in the context `exec`: the pads
// side by side on up to exec.threads threads (and spare ones of its budget),
// on its solver path, stopped by its cancel token; the same bits for every
// thread count and path. The point records the node updates and the threads
// of its solutions. Never
// throws for a numerical end: the outcome says what stopped it, with the
// pad and the figures that reason() words in one line.
struct TiltingPadSolution {
    TiltingPadPoint point;
};
TiltingPadSolution computeTiltingPad(const DataSet& ds, const ExecutionContext& exec = {});

// The pads at a given journal position c_b·(x, y) and pad displacements
// T_k [c_b] (element k − 1 for pad k), without any search: film forces [N]
// and moments [N·m] of each pad. For checks (finite differences of the
// equilibrium). Returns false when a pad's film falls below the floor.
struct PadForces {
    std::vector<double> forceX, forceY, moment;
};
bool padForcesAt(const DataSet& ds, double x, double y, const std::vector<double>& T, PadForces& out);

}  // namespace talwen::analysis
