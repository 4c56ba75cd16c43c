// The static pressure of one wedge when the viscosity varies over the film.
//
// With a film temperature that varies around the bore and along the axis the
// viscosity is a field mu(phi, z). Written with the relative viscosity
// M = mu / ETA (ETA the viscosity of the pressure unit P0), the Reynolds
// equation of a film whose temperature is averaged across its thickness reads
//
//     d/dphi (H³/M dP/dphi) + d/dz (H³/M dP/dz) = 6 dH/dphi,
//
// H, P, phi, z as in reynolds.hpp. The discretisation extends the node
// equation of reynolds.hpp (divided by G = H³/M at the node), so that a
// uniform field gives today's coefficients bit for bit:
//
//   - the viscosity between two nodes is the arithmetic mean of theirs,
//     M(k+1/2, j) = (M(k, j) + M(k+1, j))/2: the flow between two nodes
//     passes two half cells in series, whose resistances (proportional to M)
//     add; the same half-node value enters the equations of both nodes, so
//     the viscosity part of every flux is the same seen from either side
//     (conservative), and the mean of two equal values is that value exactly;
//   - H keeps today's treatment, the expanded form with the slope DHQ:
//     H³(k+1/2)/H³(k) = 1 + t, t = 3·(DHQ/H)·DFI/2.
//
// Each node (k, j) then obeys
//
//     P(k,j) = WI − DI·P(k+1,j) − EI·P(k−1,j) − FN·P(k,j+1) − FS·P(k,j−1)
//
//     rE = M(k,j)/M(k+1/2,j), rW = M(k,j)/M(k−1/2,j), rN, rS likewise along z,
//     A  = −(((rE + rW) + t·(rE − rW)) + s·(rN + rS)),   s = (DFI/DZ)²,
//     DI = (t + 1)·rE·(1/A),  EI = (1 − t)·rW·(1/A),  FN = s·rN/A,  FS = s·rS/A,
//     WI = −DHQ·DFI²·M(k,j)/(2·H³·A·K12)     (each in the order of operations of NOSREY),
//
// with the mirror M(k,0) = M(k,2), P(k,0) = P(k,2) at the mid-plane, and
// the same cavitation as the isoviscous solve: every node update is clipped
// at 0. With rE = rW = rN = rS = 1 and M = 1 every coefficient is the
// isoviscous one to the bit (A = −2(1 + s) exactly, since doubling is exact).
//
// The sweep (relaxViscous) is the classic row-by-row order of the scalar
// path; relaxation_scalar.cpp's loop with per-node in place of per-line
// coefficients. It is the reference the wider paths will be held to, bit for
// bit, over the table of wedges in tests/pressure/variable_viscosity_test.cpp.
#pragma once

#include "model/array.hpp"
#include "model/derived.hpp"
#include "model/events.hpp"
#include "model/outcome.hpp"
#include "pressure/relaxation.hpp"
#include "pressure/reynolds.hpp"

namespace talwen::pressure {

// The coefficients of the node equation, per node: rows are global lines
// (the wedge's interior rows IFP+1 .. IFK−1 are assembled), columns axial
// lines 1 .. NZ−1.
struct ViscousCoefficients {
    Array2 DI, EI, FN, FS, WI;
    ViscousCoefficients() = default;
    ViscousCoefficients(int rows, int NZ) : DI(rows, NZ), EI(rows, NZ), FN(rows, NZ), FS(rows, NZ), WI(rows, NZ) {}
};

// Assembles the node equation of wedge `w` for the relative viscosity field
// M (global rows, NZ lines; every value finite and positive).
void assembleViscous(const Array1& H, const Array1& DHQ, const Array2& M, const Wedge& w, double DZ, int NZ,
                     ViscousCoefficients& c);

// Whether M is one value over the nodes of wedge `w` (rows IFP .. IFK,
// lines 1 .. NZ): then the isoviscous kernels give the same pressure.
bool uniformOver(const Array2& M, const Wedge& w, int NZ);

// Sweeps of the static pressure of wedge `w` with the coefficients `c`, in
// the classic row-by-row order, until the mid-plane test passes (the test of
// relaxation_scalar.cpp), the sweep counter reaches IMAX, or a stop.
relaxation::SolveStats relaxViscous(const ViscousCoefficients& c, const Wedge& w, int NZ, double omega, double TOL,
                                    int IMAX, Array2& P);

// Static pressure and film force of wedge `w` for the relative viscosity
// field M: assembles `c`, relaxes with the retries of SOR (reynolds.hpp: a
// SweepLimitReached event at each limit, StaticSolverLimit after the last),
// and integrates the force as NOSNO. `lim.path` is not used: one path so far.
Outcome solveViscous(const Array1& H, const Array1& DHQ, const Array2& M, ViscousCoefficients& c, Array1& POM1,
                     const Wedge& w, double DZ, const SolverLimits& lim, Array2& P, double& WXL, double& WYL,
                     EventSink& events, long long* nodeUpdates = nullptr);

}  // namespace talwen::pressure
