// The anti-diagonal wavefront sweep shared by the vector paths of the
// relaxation solvers (see relaxation.hpp and docs/solver.md).
//
// Inside a wedge, with a = IFK - k (row, 0 = edge row IFK, 1 .. nr interior,
// nr + 1 = edge row IFP) and b = NZ - j (line, 0 = edge line NZ, 1 .. nc
// interior, nc = mid-plane line 1), the classic sweep visits a ascending and,
// in each row, b ascending. Node (a, b) reads the new values of (a - 1, b)
// and (a, b - 1) (on the mid-plane also as its lower neighbour, the mirror of
// line 2) and the old values of (a + 1, b) and (a, b + 1). The nodes of one
// anti-diagonal d = a + b therefore do not depend on each other.
//
// The wavefront sweeps whole diagonals, d = 2 .. nr + nc, one after the
// other. The lanes lie along the axial lines: lane q of a diagonal is line
// b = q + 1, so that a diagonal of a wedge with more rows than lines spans the
// same lines from its first full diagonal to its last, and vector j holds
// lines jN + 1 .. jN + N. Node (a, b) of diagonal d reads
//  - (a - 1, b) of diagonal d - 1: the same lane of the vector just stored;
//  - (a, b - 1) of diagonal d - 1: that vector shifted up by one lane;
//  - (a + 1, b) of diagonal d + 1: the same lane ("below");
//  - (a, b + 1) of diagonal d + 1: "below" shifted down by one lane;
//  - its own old value on diagonal d.
// The field is stored by diagonals (see relaxation_layout.hpp): lines on
// cache lines of their own, so every load of a vector is aligned.
//
// Each diagonal holds only the lines it reaches, so a field takes memory in
// proportion to its nodes. Which nodes of a vector are updated follows from
// the diagonal's two bounds; the others keep what the field holds.
//
// A sweep reads the values before it from `old` and writes the new ones to
// `field`. One field for both is the classic sweep in place; two let threads
// sweep bands of rows of successive sweeps at once (see crew.hpp).
#pragma once

// A build under a sanitizer (address or thread) instruments every load and
// store of the kernels, and the compilers take minutes over the widest held
// sweeps: such a build holds at most kCheckedHeld vectors, sweeping wider
// wedges one vector at a time. The held and staged code is one template for
// every width: the sanitizers see each of its branches at the narrower widths,
// though not the widest instances themselves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TALWEN_CHECKED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TALWEN_CHECKED_BUILD 1
#endif
#endif

namespace talwen::pressure::relaxation::detail {

#if defined(TALWEN_CHECKED_BUILD)
inline constexpr int kCheckedHeld = 4;
#define TALWEN_HELD_AT_MOST(n) ((n) < kCheckedHeld ? (n) : kCheckedHeld)
#else
#define TALWEN_HELD_AT_MOST(n) (n)
#endif

// Doubles of a cache line: the lines of a diagonal are stored in whole cache
// lines, lines 8c + 1 .. 8c + 8 on one; a path's vectors tile them.
inline constexpr int kLineDoubles = 8;

struct Wavefront {
    int rows = 0;   // interior rows nr
    int lines = 0;  // interior lines nc
    // Offset of line 1 (q = 0) of diagonal d in the fields, d = 0 .. nr + nc + 1.
    const long* diagonal = nullptr;
    double* field = nullptr;         // the new values
    const double* old = nullptr;     // the values before the sweep (may be `field`)
    const double* edgeLine = nullptr;  // line 0 (axial line NZ) of row a, a = 0 .. nr + 1
    // The row coefficients by diagonal: coefficients(d, c) (see
    // Layout::coefficientsOf) gives, lane q, the coefficient of row d - 1 - q.
    const double* coefficients = nullptr;
    long coefficientCopy = 0;  // doubles of one of the copies
    int rowOffset = 0;         // row a of this wedge is row a + rowOffset of the copies
    int coefficientOrigin = 0; // the copies' origin (see Layout::coefficientsOf)
    const double* source = nullptr;  // perturbation only: R in the field's layout
    const double* frozen = nullptr;  // perturbation only: all bits set where frozen, field's layout
    double* headBackup = nullptr;    // staged sweeps: diagonals 2 .. nc in the field's layout
    double omega = 0;
    // The band hook (without it `old` is `field`): called before diagonal 2
    // and every `hookEvery` diagonals after it, before diagonal d; it may
    // wait for the neighbours' rows that diagonals d .. d + hookEvery - 1
    // read, or end the sweep by answering false.
    void* crew = nullptr;
    int hookEvery = 0;
    bool (*atDiagonal)(void* crew, int d) = nullptr;
};

// The coefficient arrays of the copies, in this order.
enum Coefficient { kNegDI = 0, kEI = 1, kF1I = 2, kWI = 3, kCoefficients = 4 };

// Which clip a static sweep uses: max(v, 0), or the classic test that keeps a
// -0 (see relaxation.cpp).
enum class Clip { Max, Exact };

// A whole sweep, or a part of a staged one: a wedge of up to `stagedLines`
// lines of a path (0: none) and at least two rows more than lines can be
// swept in parts, so that the last diagonals of one sweep run beside the
// first of the next (see Staged in relaxation_kernel.hpp):
//  - First: diagonals 2 .. nr + 1 of a first sweep;
//  - Turn: diagonals nr + 2 .. nr + nc of a sweep with 2 .. nc of the next,
//    what the next sweep overwrites kept in `headBackup`;
//  - Middle: diagonals nc + 1 .. nr + 1 of a sweep after a turn.
enum class Stage { Whole, First, Turn, Middle };

inline bool stageable(int rows, int lines, int stagedLines) { return lines <= stagedLines && rows >= lines + 2; }

// Takes back the part of a sweep that a turn swept (from headBackup).
void undoHead(const Wavefront& f);

// The widest wedge, in lines, each path holds in registers (and stages).
int heldLinesAvx2();
int heldLinesAvx512();

// One sweep, or a part of one, of each problem on each path.
void sweepStaticPortable(const Wavefront& f, Clip clip, Stage stage);
void sweepPerturbationPortable(const Wavefront& f, Clip clip, Stage stage);
void sweepStaticAvx2(const Wavefront& f, Clip clip, Stage stage);
void sweepPerturbationAvx2(const Wavefront& f, Clip clip, Stage stage);
void sweepStaticAvx512(const Wavefront& f, Clip clip, Stage stage);
void sweepPerturbationAvx512(const Wavefront& f, Clip clip, Stage stage);

}  // namespace talwen::pressure::relaxation::detail

namespace talwen::pressure::relaxation::detail {

// Coefficient `k` of the rows of diagonal d, line 1 first: lane q holds the
// coefficient of row d - 1 - q. The copies hold the rows in reverse, copy s
// shifted by s places, so that the copy chosen by d mod 8 starts every
// diagonal on a cache line.
inline const double* coefficientsOf(const Wavefront& f, int k, int d) {
    const int dg = d + f.rowOffset;
    const int s = (dg - 1 - f.coefficientOrigin) & 7;
    return f.coefficients + static_cast<long>(k * 8 + s) * f.coefficientCopy + (f.coefficientOrigin - dg + 1 + s);
}

}  // namespace talwen::pressure::relaxation::detail
