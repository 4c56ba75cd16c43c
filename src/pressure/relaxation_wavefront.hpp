// The anti-diagonal wavefront sweep shared by the code paths of the
// relaxation solvers (see relaxation.hpp).
//
// Inside a wedge, with a = IFK - k (row, 0 = edge row IFK, 1 .. nr interior,
// nr + 1 = edge row IFP) and b = NZ - j (line, 0 = edge line NZ, 1 .. nc
// interior, nc = mid-plane line 1), the classic sweep visits a ascending and,
// in each row, b ascending. Node (a, b) reads the new values of (a - 1, b)
// and (a, b - 1) (on the mid-plane also as its lower neighbour, the mirror of
// line 2) and the old values of (a + 1, b) and (a, b + 1). The nodes of one
// anti-diagonal a + b therefore do not depend on each other.
//
// The wavefront gives each vector lane one row of a group of consecutive
// rows, skewed so that the group's lanes always lie on one diagonal, and
// computes every node with the classic operations in the classic order (see
// relaxation_kernel.hpp). The new values of the last step stay in registers;
// what a step reads from memory lies on diagonal d (own old value) and d + 1
// (old neighbours), so the field is stored by diagonals: (a, b) at
// field[(a + b) * stride + a]. The places of a diagonal outside the grid are
// never part of a result: lanes that fall on them keep what is there.
//
// A sweep reads the values before it from `old` and writes the new ones to
// `field`. One field for both is the classic sweep in place; two let threads
// sweep bands of rows of successive sweeps at once (see crew.hpp). The sweep
// calls `groupStarts` before each group of rows (which may wait, or end the
// sweep by answering false) and `groupDone` after it, in the order of the
// groups: both or neither are set, and without them `old` is `field`.
#pragma once

namespace talwen::pressure::relaxation::detail {

struct Wavefront {
    int rows = 0;   // interior rows nr
    int lines = 0;  // interior lines nc
    double* field = nullptr;         // the new values
    const double* old = nullptr;     // the values before the sweep (may be `field`)
    long stride = 0;                 // distance of two diagonals: more than nr + 1 + kMaxLanes
    const double* negDI = nullptr;   // -DI of row a (a = 0 .. nr + kMaxLanes); negation is exact
    const double* EI = nullptr;
    const double* F1I = nullptr;
    const double* WI = nullptr;      // static solve only
    const double* source = nullptr;  // perturbation only: R in the field's layout
    const double* frozen = nullptr;  // perturbation only: all bits set where frozen, field's layout
    double omega = 0;
    void* crew = nullptr;            // passed to the hooks
    bool (*groupStarts)(void* crew, int group, int groups) = nullptr;
    void (*groupDone)(void* crew, int group) = nullptr;
};

// One sweep of each problem on each path.
void sweepStaticPortable(const Wavefront& f);
void sweepPerturbationPortable(const Wavefront& f);
void sweepStaticAvx2(const Wavefront& f);
void sweepPerturbationAvx2(const Wavefront& f);
void sweepStaticAvx512(const Wavefront& f);
void sweepPerturbationAvx512(const Wavefront& f);

// Rows of a group on each path: the unit of a band.
int groupRowsPortable();
int groupRowsAvx2();
int groupRowsAvx512();

// Most rows in flight (lanes times groups) of any path: the layout pads by it.
inline constexpr int kMaxLanes = 32;

}  // namespace talwen::pressure::relaxation::detail
