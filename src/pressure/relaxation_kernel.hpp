// The wavefront sweep itself (see relaxation_wavefront.hpp), a template over
// the vector type. Each code path includes this header after its target
// options are in force; everything here has internal linkage, so no path's
// instructions can stand in for another's at link time. No standard headers
// are included here for the same reason.
#pragma once

#include "pressure/relaxation_wavefront.hpp"

namespace talwen::pressure::relaxation::detail {
namespace {

template <bool B>
struct Flag {
    static constexpr bool value = B;
};

// The arrays diagonal d of a sweep reads, line 1 (lane 0) first.
template <bool Perturbation>
struct DiagonalTerms {
    const double* negDI;
    const double* EI;
    const double* F1I;
    const double* WI;      // static
    const double* source;  // perturbation
    const double* frozen;  // perturbation, read only with ExactClip

    inline __attribute__((always_inline)) DiagonalTerms(const Wavefront& f, int d)
        : negDI(coefficientsOf(f, kNegDI, d)), EI(coefficientsOf(f, kEI, d)), F1I(coefficientsOf(f, kF1I, d)),
          WI(coefficientsOf(f, kWI, d)), source(Perturbation ? f.source + f.diagonal[d] : nullptr),
          frozen(Perturbation ? f.frozen + f.diagonal[d] : nullptr) {}
};

// The classic update of the nodes of one vector (at: its first line) from the
// new values above (`up`) and to the left, the old values below and to the
// right (`lower` on the mid-plane line: the mirror of the left), its own old
// values: the products and sums in the classic order, then the clip (static)
// or the frozen nodes (perturbation; ExactClip: from the frozen field, else
// where the free term is a NaN).
template <class V, bool Perturbation, bool ExactClip>
inline __attribute__((always_inline)) typename V::T relaxed(const DiagonalTerms<Perturbation>& t, long at, typename V::T up,
                                                           typename V::T below, typename V::T left,
                                                           typename V::T lower, typename V::T old,
                                                           typename V::T omega) {
    using T = typename V::T;
    const T c = V::load(t.F1I + at);
    T gv = V::mul(V::load(t.negDI + at), up);
    gv = V::sub(gv, V::mul(V::load(t.EI + at), below));
    gv = V::sub(gv, V::mul(c, left));
    gv = V::sub(gv, V::mul(c, lower));
    const T term = Perturbation ? V::load(t.source + at) : V::load(t.WI + at);
    gv = V::add(gv, term);
    T v = V::add(V::mul(V::sub(gv, old), omega), old);
    if constexpr (Perturbation && ExactClip) return V::clearWhere(V::load(t.frozen + at), v);
    else if constexpr (Perturbation) return V::clearWhereNaN(term, v);
    else if constexpr (ExactClip) return V::clipNegative(v);
    else return V::clipMax(v);
}

// V: a vector of V::N doubles (type V::T) with masks V::M, V::N lines of a
// diagonal in its lanes:
//  - load/store: aligned to V::N doubles;
//  - lanes(lo, hi): the lanes lo .. hi (either may lie outside 0 .. N - 1);
//  - shiftIn(before, a): lane i takes a's lane i - 1, lane 0 before's last;
//  - shiftOut(a, after): lane i takes a's lane i + 1, the last after's lane 0;
//  - clipMax(a): max(a, 0), 0 for a NaN; clipNegative(a): a >= 0 ? a : 0.
//
// Diagonal d updates the lines q = qlo .. qhi (q = b - 1) and sweeps the
// vectors j = qlo / N .. qtop / N, qtop = min(nc - 1, d - 1) being the line
// where the diagonal meets row 0: the row above row 1, which the next
// diagonal reads from the field. Lanes outside qlo .. qhi keep what the field
// holds.
template <class V, bool Perturbation, bool Hooked, bool ExactClip>
inline void sweepDiagonalsWith(const Wavefront& wavefront, int firstDiagonal, int lastDiagonal) {
    const Wavefront f = wavefront;  // (see Staged::f)
    using T = typename V::T;
    using M = typename V::M;
    constexpr int N = V::N;
    const int nr = f.rows, nc = f.lines;
    double* const F = f.field;
    // a sweep without hooks is a sweep in place
    const double* const O = Hooked ? f.old : F;
    const long* const D = f.diagonal;
    const T omega = V::set1(f.omega);
    const T zero = V::set1(0.0);
    const int jm = (nc - 1) / N;  // the vector of the mid-plane line
    const M midPlane = V::lanes(nc - 1 - jm * N, nc - 1 - jm * N);

    for (int d = firstDiagonal; d <= lastDiagonal; ++d) {
        if constexpr (Hooked)
            if ((d - 2) % f.hookEvery == 0 && !f.atDiagonal(f.crew, d)) return;
        const int qlo = d - nr - 1 > 0 ? d - nr - 1 : 0;
        const int qhi = d - 2 < nc - 1 ? d - 2 : nc - 1;
        const int qtop = d - 1 < nc - 1 ? d - 1 : nc - 1;
        const int jlo = qlo / N, jhi = qtop / N;
        double* const Fd = F + D[d];
        const double* const Fp = F + D[d - 1];
        const double* const Od = O + D[d];
        const double* const On = O + D[d + 1];
        const DiagonalTerms<Perturbation> terms(f, d);
        // the new values of the vector before on diagonal d - 1, or of the
        // edge line: lane 0's left neighbour is its last lane
        T upBefore = jlo > 0 && qlo == jlo * N ? V::load(Fp + (jlo - 1) * N)
                                               : V::set1(f.edgeLine[d - 1 < nr + 1 ? d - 1 : nr + 1]);
        T below = V::load(On + jlo * N);

        // vector j; `masked`: some lane is outside qlo .. qhi; `last`: the
        // last of the diagonal, which may hold the mid-plane line
        auto vector = [&](int j, auto masked, auto last) __attribute__((always_inline)) {
            constexpr bool Masked = decltype(masked)::value;
            constexpr bool Last = decltype(last)::value;
            const long at = static_cast<long>(j) * N;
            const T up = V::load(Fp + at);
            const T left = V::shiftIn(upBefore, up);
            const T belowNext = j < jhi ? V::load(On + at + N) : zero;
            const T right = V::shiftOut(below, belowNext);
            const T old = V::load(Od + at);
            T lower = right;
            if constexpr (Last)
                if (j == jm) lower = V::select(midPlane, left, right);
            T v = relaxed<V, Perturbation, ExactClip>(terms, at, up, below, left, lower, old, omega);
            if constexpr (Masked) {
                const T keep = Hooked ? V::load(Fd + at) : old;
                v = V::select(V::lanes(qlo - j * N, qhi - j * N), v, keep);
            }
            V::store(Fd + at, v);
            upBefore = up;
            below = belowNext;
        };
        const auto whole = [&](int j) { return qlo <= j * N && j * N + N - 1 <= qhi; };
        if (jhi == jlo) {
            if (whole(jlo)) vector(jlo, Flag<false>{}, Flag<true>{});
            else vector(jlo, Flag<true>{}, Flag<true>{});
        } else {
            if (whole(jlo)) vector(jlo, Flag<false>{}, Flag<false>{});
            else vector(jlo, Flag<true>{}, Flag<false>{});
#if !defined(TALWEN_CHECKED_BUILD)
#pragma GCC unroll 4
#endif
            for (int j = jlo + 1; j < jhi; ++j) vector(j, Flag<false>{}, Flag<false>{});
            if (whole(jhi)) vector(jhi, Flag<false>{}, Flag<true>{});
            else vector(jhi, Flag<true>{}, Flag<true>{});
        }
    }
}

// A sweep in place of a wedge of K vectors of lines (K N lines or a little
// fewer), each diagonal's vectors qlo / N .. qtop / N as above, with the new
// values of the diagonal before and the old values of this one kept in
// registers from one diagonal to the next: a diagonal loads only the old
// values of the next one and its coefficients. A vector's old values come
// from memory on the first diagonal that reaches it (which holds no node of
// it but row 0, except vector 0 on diagonal 2). Diagonals 2 .. last (the
// whole sweep when last is 0).
template <class V, int K, bool Perturbation, bool ExactClip>
inline void sweepHeld(const Wavefront& wavefront, int last = 0) {
    const Wavefront f = wavefront;  // (see Staged::f)
    using T = typename V::T;
    using M = typename V::M;
    constexpr int N = V::N;
    const int nr = f.rows, nc = f.lines;
    double* const F = f.field;
    const long* const D = f.diagonal;
    const T omega = V::set1(f.omega);
    const T zero = V::set1(0.0);
    const M midPlane = V::lanes(nc - 1 - (K - 1) * N, nc - 1 - (K - 1) * N);
    T up[K], old[K];
#pragma GCC unroll 16
    for (int j = 0; j < K; ++j) up[j] = old[j] = zero;
    up[0] = V::load(F + D[1]);  // row 0 above row 1
    int reached = -1;           // the last vector whose old values are held
    // the lanes of the last vector inside the wedge
    const M lastLanes = V::lanes(0, nc - 1 - (K - 1) * N);
    const bool lastPartial = K * N > nc;
    // Diagonal d. `middle`: one of the diagonals nc + 1 .. nr + 1, which
    // span every line and reach neither row 0 nor row nr + 1.
    auto diagonal = [&](int d, auto middle) __attribute__((always_inline)) {
        constexpr bool Middle = decltype(middle)::value;
        const int qlo = Middle ? 0 : d - nr - 1 > 0 ? d - nr - 1 : 0;
        const int qhi = Middle ? nc - 1 : d - 2 < nc - 1 ? d - 2 : nc - 1;
        const int qtop = Middle ? nc - 1 : d - 1 < nc - 1 ? d - 1 : nc - 1;
        const int jlo = Middle ? 0 : qlo / N, jhi = Middle ? K - 1 : qtop / N;
        double* const Fd = F + D[d];
        const double* const On = F + D[d + 1];
        const DiagonalTerms<Perturbation> terms(f, d);
        if (!Middle && jhi > reached) {
            // (by a fixed index, each vector: the held vectors stay in registers)
#pragma GCC unroll 16
            for (int j = 0; j < K; ++j)
                if (j == jhi) old[j] = V::load(Fd + static_cast<long>(j) * N);
            reached = jhi;
        }
        T below[K + 1];
#pragma GCC unroll 16
        for (int j = 0; j <= K; ++j) below[j] = j >= jlo && j <= jhi ? V::load(On + j * N) : zero;
        T before = V::set1(f.edgeLine[Middle || d - 1 < nr + 1 ? d - 1 : nr + 1]);
#pragma GCC unroll 16
        for (int j = 0; j < K; ++j) {
            if (!Middle && (j < jlo || j > jhi)) {
                before = up[j];
                continue;
            }
            const long at = static_cast<long>(j) * N;
            const T left = V::shiftIn(before, up[j]);
            before = up[j];
            const T right = V::shiftOut(below[j], below[j + 1]);
            const T lower = j == K - 1 ? V::select(midPlane, left, right) : right;
            T v = relaxed<V, Perturbation, ExactClip>(terms, at, up[j], below[j], left, lower, old[j], omega);
            if constexpr (Middle) {
                if (j == K - 1 && lastPartial) v = V::select(lastLanes, v, old[j]);
            } else if (qlo > j * N || j * N + N - 1 > qhi) {
                v = V::select(V::lanes(qlo - j * N, qhi - j * N), v, old[j]);
            }
            V::store(Fd + at, v);
            up[j] = v;
            old[j] = below[j];
        }
    };
    // the diagonals nc + 1 .. nr + 1 between the two corners (none when the
    // wedge has fewer rows than lines), once every vector's old values are
    // held (diagonal 2 reaches the first)
    const int middleFirst = nc + 1 > 3 ? nc + 1 : 3, middleLast = nr + 1;
    int d = 2;
    const int end = last > 0 ? last : nr + nc;
    for (; d <= end && d < middleFirst; ++d) diagonal(d, Flag<false>{});
    for (; d <= middleLast && d <= end; ++d) diagonal(d, Flag<true>{});
    for (; d <= end; ++d) diagonal(d, Flag<false>{});
}

template <int I>
struct Index {
    static constexpr int value = I;
};

// body(Index<i>{}) for i = First .. Last.
template <int First, int Last, class Body>
inline __attribute__((always_inline)) void forEachIndex(Body&& body) {
    if constexpr (First <= Last) {
        body(Index<First>{});
        forEachIndex<First + 1, Last>(body);
    }
}

// The sweeps of a wedge of K vectors of lines with nr >= nc + 2 rows, in
// parts that let one sweep's last diagonals run beside the next sweep's
// first ones. Diagonals 2 .. nc (the head) update rows 1 .. nc - 1 and read
// rows up to nc; diagonals nr + 2 .. nr + nc (the tail) update and read rows
// nr + 1 - nc .. nr + 1 only. Once sweep s has swept diagonal nr + 1 + i,
// rows up to i + 1 hold their values of sweep s, so diagonal 1 + i of sweep
// s + 1 can be swept: step i of a turn sweeps diagonal nr + 1 + i of sweep s
// and diagonal 1 + i of sweep s + 1, two independent diagonals of about K
// vectors together where each alone is short and waits on the one before.
//  - Stage::First: diagonals 2 .. nr + 1 of a first sweep (by sweepHeld);
//  - Stage::Turn: the tail of a sweep and the head of the next; the values the
//    head overwrites are kept in f.headBackup (same layout as the field) so
//    that undoHead() can take the next sweep back;
//  - Stage::Middle: the diagonals nc + 1 .. nr + 1 of a sweep whose head is done.
// (Each part is a function of its own around a local Staged: a local that
// no pointer reaches keeps its numbers in registers across the stores, and
// the compilers, sanitizers included, take one part at a time.)
// Every part starts from the field, so no register crosses from one to the
// next; within a part, the held vectors of each sweep stay in registers as
// in sweepHeld(), and each step's vectors are known at compile time: in step
// i of segment t = i / N, the tail spans vectors t .. K - 1 and the head
// vectors 0 .. t.
template <class V, int K, bool Perturbation, bool ExactClip>
struct Staged {
    using T = typename V::T;
    using M = typename V::M;
    static constexpr int N = V::N;

    // (a copy: the stores of the sweep, through a type that may alias
    // anything, would otherwise make every use reload what it reads of f)
    const Wavefront f;
    const int nr, nc;
    double* const F;
    const long* const D;
    const T omega, zero;
    const M midPlane;
    const bool lastPartial;

    explicit Staged(const Wavefront& w)
        : f(w), nr(w.rows), nc(w.lines), F(w.field), D(w.diagonal), omega(V::set1(w.omega)), zero(V::set1(0.0)),
          midPlane(V::lanes(w.lines - 1 - (K - 1) * N, w.lines - 1 - (K - 1) * N)), lastPartial(K * N > w.lines) {}

    // The held vectors of one sweep: up[j] the new values of the diagonal
    // before, old[j] the old values of this one.
    struct Held {
        T up[K], old[K];
    };

    // Vectors Lo .. Hi of diagonal d, lines qlo .. qhi updated: the lanes of
    // vector Lo below qlo (MaskLo) and of vector Hi above qhi (MaskHi) keep
    // their old values. Backup: the old values go to `backup` too.
    template <int Lo, int Hi, bool MaskLo, bool MaskHi, bool Backup>
    inline __attribute__((always_inline)) void diagonal(Held& h, int d, int qlo, int qhi, double* backup) const {
        double* const Fd = F + D[d];
        const double* const On = F + D[d + 1];
        const DiagonalTerms<Perturbation> terms(f, d);
        T below[K + 1];
#pragma GCC unroll 16
        for (int j = 0; j <= K; ++j) below[j] = j >= Lo && j <= Hi ? V::load(On + j * N) : zero;
        T before = Lo == 0 ? V::set1(f.edgeLine[d - 1 < nr + 1 ? d - 1 : nr + 1]) : h.up[Lo > 0 ? Lo - 1 : 0];
#pragma GCC unroll 16
        for (int j = Lo; j <= Hi; ++j) {
            const long at = static_cast<long>(j) * N;
            const T left = V::shiftIn(before, h.up[j]);
            before = h.up[j];
            const T right = V::shiftOut(below[j], below[j + 1]);
            const T lower = j == K - 1 ? V::select(midPlane, left, right) : right;
            T v = relaxed<V, Perturbation, ExactClip>(terms, at, h.up[j], below[j], left, lower, h.old[j], omega);
            if (MaskLo && MaskHi && j == Lo && j == Hi) v = V::select(V::lanes(qlo - j * N, qhi - j * N), v, h.old[j]);
            else if (MaskLo && j == Lo) v = V::select(V::lanes(qlo - j * N, N - 1), v, h.old[j]);
            else if (MaskHi && j == Hi) v = V::select(V::lanes(0, qhi - j * N), v, h.old[j]);
            if constexpr (Backup) V::store(backup + D[d] + at, h.old[j]);
            V::store(Fd + at, v);
            h.up[j] = v;
            h.old[j] = below[j];
        }
    }

    // The state of a sweep about to sweep diagonal d, vectors lo .. hi
    // (and the vector before lo), from the field.
    inline __attribute__((always_inline)) void load(Held& h, int d, int lo, int hi) const {
#pragma GCC unroll 16
        for (int j = 0; j < K; ++j) {
            h.up[j] = j >= lo - 1 && j <= hi ? V::load(F + D[d - 1] + j * N) : zero;
            h.old[j] = j >= lo && j <= hi ? V::load(F + D[d] + j * N) : zero;
        }
    }

    // The diagonals nc + 1 .. nr + 1: every line, neither edge row.
    static __attribute__((noinline)) void middle(const Wavefront& w) { Staged(w).middleDiagonals(); }
    inline __attribute__((always_inline)) void middleDiagonals() const {
        Held h;
        load(h, nc + 1, 0, K - 1);
        if (lastPartial)
            for (int d = nc + 1; d <= nr + 1; ++d) diagonal<0, K - 1, false, true, false>(h, d, 0, nc - 1, nullptr);
        else
            for (int d = nc + 1; d <= nr + 1; ++d) diagonal<0, K - 1, false, false, false>(h, d, 0, nc - 1, nullptr);
    }

    // The tail of a sweep beside the head of the next: step i = 1 .. nc - 1,
    // segment t = i / N.
    static __attribute__((noinline)) void turn(const Wavefront& w) { Staged(w).turnSteps(); }
    inline __attribute__((always_inline)) void turnSteps() const {
        Held head, tail;
#pragma GCC unroll 16
        for (int j = 0; j < K; ++j) head.up[j] = head.old[j] = zero;
        head.up[0] = V::load(F + D[1]);  // row 0 above row 1
        load(tail, nr + 2, 0, K - 1);
        double* const backup = f.headBackup;
        forEachIndex<0, K - 1>([&](auto segment) __attribute__((always_inline)) {
            constexpr int t = decltype(segment)::value;
            const int first = t * N > 1 ? t * N : 1;
            const int end = t * N + N - 1 < nc - 1 ? t * N + N - 1 : nc - 1;
            if (first > end) return;
            // the head reaches vector t on diagonal first + 1
#pragma GCC unroll 16
            for (int j = 0; j < K; ++j)
                if (j == t) head.old[j] = V::load(F + D[first + 1] + j * N);
            for (int i = first; i <= end; ++i) {
                // lines i .. nc - 1 (the mask of the last vector is whole
                // when nc is a whole number of vectors)
                diagonal<t, K - 1, true, true, false>(tail, nr + 1 + i, i, nc - 1, nullptr);
                // lines 0 .. i - 1
                diagonal<0, t, false, true, true>(head, 1 + i, 0, i - 1, backup);
            }
        });
    }
};

template <class V, int K, bool Perturbation, bool ExactClip>
inline void sweepStagedHeld(const Wavefront& f, Stage stage) {
    using S = Staged<V, K, Perturbation, ExactClip>;
    switch (stage) {
        case Stage::Whole: __builtin_trap();  // (sweepDiagonals takes whole sweeps)
        case Stage::First: sweepHeld<V, K, Perturbation, ExactClip>(f, f.rows + 1); break;
        case Stage::Turn: S::turn(f); break;
        case Stage::Middle: S::middle(f); break;
    }
}

// A sweep in place, held in registers for wedges of up to V::kHeld vectors
// of lines.
template <class V, bool Perturbation, bool ExactClip, int K = 1>
inline void sweepInPlace(const Wavefront& f) {
    static_assert(kLineDoubles % V::N == 0, "the vectors of a path tile a cache line");
    if constexpr (K <= V::kHeld) {
        if ((f.lines + V::N - 1) / V::N == K) return sweepHeld<V, K, Perturbation, ExactClip>(f);
        return sweepInPlace<V, Perturbation, ExactClip, K + 1>(f);
    } else {
        sweepDiagonalsWith<V, Perturbation, false, ExactClip>(f, 2, f.rows + f.lines);
    }
}

// A part of a staged sweep of a wedge of K vectors (see Staged).
template <class V, bool Perturbation, bool ExactClip, int K = 1>
inline void sweepStaged(const Wavefront& f, Stage stage) {
    if constexpr (K <= V::kHeld) {
        if ((f.lines + V::N - 1) / V::N == K) return sweepStagedHeld<V, K, Perturbation, ExactClip>(f, stage);
        return sweepStaged<V, Perturbation, ExactClip, K + 1>(f, stage);
    } else {
        __builtin_trap();  // a wedge wider than the path holds is never staged (stageable)
    }
}

// The hooks are calls that may clobber every vector register: a sweep
// without them (in place, alone) is compiled without them.
template <class V, bool Perturbation, bool ExactClip>
inline void sweepDiagonals(const Wavefront& f, Stage stage) {
    // (the exact clip and the frozen field, each needed by rare solves, are
    // swept whole)
    if (stage != Stage::Whole) {
        if constexpr (!ExactClip) sweepStaged<V, Perturbation, ExactClip>(f, stage);
        else __builtin_trap();  // never asked for (relax)
    }
    else if (f.atDiagonal) sweepDiagonalsWith<V, Perturbation, true, ExactClip>(f, 2, f.rows + f.lines);
    else sweepInPlace<V, Perturbation, ExactClip>(f);
}

// A sweep of a path, or a part of one (the entry points of the paths).
template <class V, bool Perturbation>
inline void sweepPath(const Wavefront& f, Clip clip, Stage stage) {
    if (clip == Clip::Exact) sweepDiagonals<V, Perturbation, true>(f, stage);
    else sweepDiagonals<V, Perturbation, false>(f, stage);
}

}  // namespace
}  // namespace talwen::pressure::relaxation::detail
