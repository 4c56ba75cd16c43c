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
inline void sweepDiagonalsWith(const Wavefront& f, int firstDiagonal, int lastDiagonal) {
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
        const double* const negDI = coefficientsOf(f, kNegDI, d);
        const double* const EI = coefficientsOf(f, kEI, d);
        const double* const F1I = coefficientsOf(f, kF1I, d);
        const double* const WI = coefficientsOf(f, kWI, d);
        const double* const source = Perturbation ? f.source + D[d] : nullptr;
        const double* const frozen = Perturbation ? f.frozen + D[d] : nullptr;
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
            const T c = V::load(F1I + at);
            T gv = V::mul(V::load(negDI + at), up);
            gv = V::sub(gv, V::mul(V::load(EI + at), below));
            gv = V::sub(gv, V::mul(c, left));
            gv = V::sub(gv, V::mul(c, lower));
            const T term = Perturbation ? V::load(source + at) : V::load(WI + at);
            gv = V::add(gv, term);
            T v = V::add(V::mul(V::sub(gv, old), omega), old);
            if constexpr (Perturbation && ExactClip) v = V::clearWhere(V::load(frozen + at), v);
            else if constexpr (Perturbation) v = V::clearWhereNaN(term, v);
            else if constexpr (ExactClip) v = V::clipNegative(v);
            else v = V::clipMax(v);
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
// it but row 0, except vector 0 on diagonal 2).
template <class V, int K, bool Perturbation, bool ExactClip>
inline void sweepHeld(const Wavefront& f) {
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
        const double* const negDI = coefficientsOf(f, kNegDI, d);
        const double* const EI = coefficientsOf(f, kEI, d);
        const double* const F1I = coefficientsOf(f, kF1I, d);
        const double* const WI = coefficientsOf(f, kWI, d);
        const double* const source = Perturbation ? f.source + D[d] : nullptr;
        const double* const frozen = Perturbation ? f.frozen + D[d] : nullptr;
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
            const T c = V::load(F1I + at);
            T gv = V::mul(V::load(negDI + at), up[j]);
            gv = V::sub(gv, V::mul(V::load(EI + at), below[j]));
            gv = V::sub(gv, V::mul(c, left));
            gv = V::sub(gv, V::mul(c, lower));
            const T term = Perturbation ? V::load(source + at) : V::load(WI + at);
            gv = V::add(gv, term);
            T v = V::add(V::mul(V::sub(gv, old[j]), omega), old[j]);
            if constexpr (Perturbation && ExactClip) v = V::clearWhere(V::load(frozen + at), v);
            else if constexpr (Perturbation) v = V::clearWhereNaN(term, v);
            else if constexpr (ExactClip) v = V::clipNegative(v);
            else v = V::clipMax(v);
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
    for (; d <= nr + nc && d < middleFirst; ++d) diagonal(d, Flag<false>{});
    for (; d <= middleLast; ++d) diagonal(d, Flag<true>{});
    for (; d <= nr + nc; ++d) diagonal(d, Flag<false>{});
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

// The hooks are calls that may clobber every vector register: a sweep
// without them (in place, alone) is compiled without them.
template <class V, bool Perturbation, bool ExactClip>
inline void sweepDiagonals(const Wavefront& f) {
    if (f.atDiagonal) sweepDiagonalsWith<V, Perturbation, true, ExactClip>(f, 2, f.rows + f.lines);
    else sweepInPlace<V, Perturbation, ExactClip>(f);
}

}  // namespace
}  // namespace talwen::pressure::relaxation::detail
