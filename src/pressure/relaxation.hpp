// Sweep loops of the two over-relaxation solvers of a wedge, on raw column-major
// fields, with a choice of code paths that all give the same bits.
//
// A field F with `ld` rows holds node (k, j) at F[(j - 1) * ld + (k - 1)]
// (first index fastest, both 1-based, as Array2). Per-line coefficients are
// indexed by the global line: DI[k - 1] is DI(k).
//
// Every path computes each node with the same operations on the same operands
// in the same order as the classic sweep; the paths differ only in which
// independent nodes are computed together and in the memory layout:
//  - scalar:   the classic row-by-row order in the classic layout;
//  - portable: an anti-diagonal wavefront in the compiler's generic two-lane
//    vectors (SSE2 on x86-64), in the diagonal layout of docs/solver.md;
//  - avx2, avx512: the same wavefront with 4 or 8 nodes per instruction.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace talwen::pressure {
class Crew;
}

namespace talwen::pressure::relaxation {

enum class Path { Scalar, Portable, Avx2, Avx512 };

// The two kinds of solve: the static pressure (clipped at 0) and its
// perturbation (frozen where the static pressure is 0, a free term per node).
enum class SolveKind { Static, Perturbation };

// What a solve did: sweeps made, whether the last one passed the mid-plane
// convergence test, and whether it stopped because the calculation was asked
// to stop (looked at once per sweep, see model/cancel.hpp).
struct SolveStats {
    int sweeps = 0;
    bool converged = false;
    bool cancelled = false;
};

// Static pressure with cavitation: P(k, j) = max(0, relaxed value) for the
// interior rows IFP+1 .. IFK-1 and axial lines 1 .. NZ-1. Row IFP, row IFK
// and line NZ are fixed. Line 1 is the mid-plane, a symmetry line: the lower
// neighbour of line 1 is line 2.
struct StaticProblem {
    const double* DI = nullptr;
    const double* EI = nullptr;
    const double* F1I = nullptr;
    const double* WI = nullptr;
    double* P = nullptr;
    int ldP = 0;
    int IFP = 0;
    int IFK = 0;
    int NZ = 0;
    double omega = 0;
    double TOL = 0;
    int IMAX = 0;  // the sweep counter starts at 1 and the solve stops when it reaches IMAX
};

// Pressure perturbation with the static operator and the free term R: PS and R
// are per-wedge fields (local rows m = 1 .. NFI, row m is global line
// IFK - NFI + m); interior nodes where the static P is 0 (cavitated) are
// frozen at 0. No clipping.
struct PerturbationProblem {
    const double* P = nullptr;
    int ldP = 0;
    const double* DI = nullptr;
    const double* EI = nullptr;
    const double* F1I = nullptr;
    const double* R = nullptr;
    int ldR = 0;
    double* PS = nullptr;
    int ldPS = 0;
    int NFI = 0;
    int IFK = 0;
    int NZ = 0;
    double omega = 0;
    double TOL = 0;
    int IMAX = 0;
};

// Runs sweeps until the mid-plane test passes or the sweep counter reaches
// IMAX (IMAX - 1 sweeps), with the given path or, without one, the active path;
// with the helpers of `crew` when it has any (see crew.hpp).
SolveStats solveStatic(const StaticProblem& p, std::optional<Path> path = std::nullopt, Crew* crew = nullptr);
SolveStats solvePerturbation(const PerturbationProblem& p, std::optional<Path> path = std::nullopt,
                             Crew* crew = nullptr);

// The most threads a crew can put to work on a wedge of `rows` interior rows
// and `lines` interior lines with the given (or the active) path: bands of
// eight rows and bandNodes(path) nodes at least; 1 on the scalar path.
int crewLimit(int rows, int lines, std::optional<Path> path = std::nullopt);

// The memory the solves of a wedge of `rows` interior rows and `lines`
// interior lines allocate with the given (or the active) path, in bytes:
//  - scratch: held by each thread that solves such wedges (static and
//    perturbation), kept for its later solves (a thread keeps what its
//    largest wedge needed);
//  - bands: held besides, for the length of the solve, by the thread that
//    leads a crew cutting the wedge into `crewBands` bands (nothing for one
//    band), and given back when the solve ends; perBand: the largest;
//    staticBands: the bands of a static solve (the perturbation's hold a
//    free term and the frozen nodes besides).
// Memory grows with rows x lines, not with the square of either. Computed
// from the sizes: asking allocates nothing.
struct SolveMemory {
    std::size_t scratch = 0;
    std::size_t bands = 0;
    std::size_t perBand = 0;
    std::size_t staticBands = 0;
};
SolveMemory solveMemory(int rows, int lines, int crewBands = 1, std::optional<Path> path = std::nullopt);

// Shapes the relaxation layout of this thread for wedges of up to `rows`
// interior rows and `lines` interior lines now (solveMemory().scratch), as
// its solves would: what a thread holds then does not depend on whether it
// happened to solve. Results do not change.
void prepare(int rows, int lines, std::optional<Path> path = std::nullopt);

// The least nodes of a band on `path` (or the active path): about 10 us of
// sweeping, as the bands hand rows to each other twice a sweep and a crew
// of smaller bands waits more than it sweeps (16000 nodes on avx512, 12000
// on avx2, 8000 on the portable path); or what setBandNodes() set (tests cut
// small wedges into bands with 1). bandNodes() without a path: what
// setBandNodes() set, 0 for the defaults.
int bandNodes(Path path);
int bandNodes();
void setBandNodes(int nodes);

// Whether this processor can run `path` (and this build has it).
bool supported(Path path);

// The paths this build has, narrowest first (avx2 and avx512 on x86-64).
std::vector<Path> compiledPaths();

// The widest path this processor runs: the one used when none is given (the
// execution context of a command chooses another: analysis/execution.hpp).
Path activePath();

const char* name(Path path);
std::optional<Path> parsePath(std::string_view text);

}  // namespace talwen::pressure::relaxation
