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

// Two vectors of V side by side as one of 2 V::N lanes: fewer steps of
// bookkeeping per node.
template <class V>
struct Pair {
    struct T {
        typename V::T lo, hi;
    };
    struct M {
        typename V::M lo, hi;
    };
    static constexpr int N = 2 * V::N;

    static T load(const double* p) { return {V::load(p), V::load(p + V::N)}; }
    static void store(double* p, T v) {
        V::store(p, v.lo);
        V::store(p + V::N, v.hi);
    }
    static T set1(double a) { return {V::set1(a), V::set1(a)}; }
    static T rowIndex(int a0) { return {V::rowIndex(a0), V::rowIndex(a0 + V::N)}; }
    static T add(T a, T b) { return {V::add(a.lo, b.lo), V::add(a.hi, b.hi)}; }
    static T sub(T a, T b) { return {V::sub(a.lo, b.lo), V::sub(a.hi, b.hi)}; }
    static T mul(T a, T b) { return {V::mul(a.lo, b.lo), V::mul(a.hi, b.hi)}; }
    static T clipNegative(T a) { return {V::clipNegative(a.lo), V::clipNegative(a.hi)}; }
    static T clearWhere(T m, T a) { return {V::clearWhere(m.lo, a.lo), V::clearWhere(m.hi, a.hi)}; }
    static T select(M m, T y, T n) { return {V::select(m.lo, y.lo, n.lo), V::select(m.hi, y.hi, n.hi)}; }
    static M equal(T a, T b) { return {V::equal(a.lo, b.lo), V::equal(a.hi, b.hi)}; }
    static M lessEqual(T a, T b) { return {V::lessEqual(a.lo, b.lo), V::lessEqual(a.hi, b.hi)}; }
    static M both(M a, M b) { return {V::both(a.lo, b.lo), V::both(a.hi, b.hi)}; }
    static T shiftIn(T lower, T a) { return {V::shiftIn(lower.hi, a.lo), V::shiftIn(a.lo, a.hi)}; }
};

// V: a vector of V::N doubles (type V::T) with masks V::M, a group of N
// consecutive rows in its lanes; R groups in flight.
//
// Group g (rows a0 = g N + 1 .. a0 + N - 1) takes L = nc + N - 1 steps: at
// its step t, lane i updates node (a0 + i, t - i + 1) when that is an
// interior node, so all its lanes lie on diagonal a0 + t + 1. A group needs
// the new values of the row above one step ahead of it, so group g starts N
// steps after group g - 1 and its lane 0 finds them in lane N - 1 of group
// g - 1's previous step. Slot r runs groups r, r + R, r + 2 R, ... back to
// back (every `period` steps), so all slots stay busy and the whole
// wavefront has no ramps except at the ends of a group. The first slot's
// group reads the row above from memory: it was updated at least two steps
// before.
template <class V, int R, bool Perturbation, bool Hooked>
inline void sweepGroupsWith(const Wavefront& f) {
    using T = typename V::T;
    using M = typename V::M;
    constexpr int N = V::N;
    static_assert(N * R <= kMaxLanes, "more rows in flight than the layout's padding");
    const int nr = f.rows, nc = f.lines;
    double* const F = f.field;
    // a sweep without hooks is a sweep in place
    const double* const O = Hooked ? f.old : F;
    const long S = f.stride;
    const T omega = V::set1(f.omega);
    const T laneIndex = V::rowIndex(0);

    const int groups = (nr + N - 1) / N;
    const int L = nc + N - 1;
    const int period = L > R * N ? L : R * N + 1;
    const int lastStart = ((groups - 1) / R) * period + ((groups - 1) % R) * N;
    const int steps = lastStart + L;

    T prev[R];
    int t[R], g[R];
    for (int r = 0; r < R; ++r) {
        prev[r] = V::set1(0.0);
        t[r] = -r * N;
        g[r] = r;
    }

    // Step `tr` of the group of rows from a0 in slot r, `up` the new values
    // of the row above each lane.
    auto node = [&](auto masked, int r, int a0, int tr, T up) {
        constexpr bool Masked = decltype(masked)::value;
        const long own = (a0 + tr + 1) * S + a0;
        const long next = own + S;
        const T old = V::load(O + own);
        const T below = V::load(O + next + 1);
        const T right = V::load(O + next);
        const T left = prev[r];
        T lower = right;
        M valid{};
        if constexpr (Masked) {
            // lane i is node (a0 + i, tr - i + 1); on the mid-plane when that is nc
            const T midPlane = V::set1(static_cast<double>(tr + 1 - nc));
            lower = V::select(V::equal(laneIndex, midPlane), left, right);
            valid = V::both(V::both(V::lessEqual(laneIndex, V::set1(static_cast<double>(tr))),
                                    V::lessEqual(midPlane, laneIndex)),
                            V::lessEqual(laneIndex, V::set1(static_cast<double>(nr - a0))));
        }
        const T negDI = V::load(f.negDI + a0);
        const T EI = V::load(f.EI + a0);
        const T F1I = V::load(f.F1I + a0);
        T gv = V::mul(negDI, up);
        gv = V::sub(gv, V::mul(EI, below));
        gv = V::sub(gv, V::mul(F1I, left));
        gv = V::sub(gv, V::mul(F1I, lower));
        if constexpr (Perturbation) gv = V::add(gv, V::load(f.source + own));
        else gv = V::add(gv, V::load(f.WI + a0));
        T v = V::add(V::mul(V::sub(gv, old), omega), old);
        if constexpr (Perturbation) v = V::clearWhere(V::load(f.frozen + own), v);
        else v = V::clipNegative(v);
        if constexpr (Masked) v = V::select(valid, v, old);
        V::store(F + own, v);
        prev[r] = v;
    };

    for (int s = 0; s < steps; ++s) {
        // Steps in which every slot is inside the unmasked middle of a whole
        // group: the same nodes in the same order, without the bookkeeping
        // of the general step below.
        int run = nc - 1;
        bool steady = true;
#pragma GCC unroll 8
        for (int r = 0; r < R; ++r) {
            steady = steady && t[r] >= N - 1 && g[r] < groups && g[r] * N + N <= nr;
            run = nc - 1 - t[r] < run ? nc - 1 - t[r] : run;
        }
        if (steady && run > 0) {
            for (int k = 0; k < run; ++k) {
#pragma GCC unroll 8
                for (int r = R - 1; r >= 0; --r) {
                    const int tr = t[r] + k;
                    const int a0 = g[r] * N + 1;
                    const T above = r > 0 ? prev[r - 1] : V::set1(F[(a0 + tr) * S + a0 - 1]);
                    node(Flag<false>{}, r, a0, tr, V::shiftIn(above, prev[r]));
                }
            }
            for (int r = 0; r < R; ++r) t[r] += run;
            s += run - 1;
            continue;
        }
        // slots from the last: slot r reads slot r - 1's previous step
#pragma GCC unroll 8
        for (int r = R - 1; r >= 0; --r) {
            const int tr = t[r];
            if (tr >= 0 && tr < L && g[r] < groups) {
                const int a0 = g[r] * N + 1;
                if (tr == 0) {
                    if constexpr (Hooked)
                        if (!f.groupStarts(f.crew, g[r], groups)) return;
                    // diagonal a0: the edge line's value for lane 0
                    prev[r] = V::load(F + a0 * S + a0);
                }
                const T above = r > 0 ? prev[r - 1] : V::set1(F[(a0 + tr) * S + a0 - 1]);
                const T up = V::shiftIn(above, prev[r]);
                if (tr >= N - 1 && tr <= nc - 2 && a0 + N - 1 <= nr)
                    node(Flag<false>{}, r, a0, tr, up);
                else
                    node(Flag<true>{}, r, a0, tr, up);
                if constexpr (Hooked)
                    if (tr == L - 1) f.groupDone(f.crew, g[r]);
            }
            if (++t[r] == period) {
                t[r] = 0;
                g[r] += R;
            }
        }
    }
}

// The hooks are calls that may clobber every vector register: a sweep
// without them (in place, alone) is compiled without them.
template <class V, int R, bool Perturbation>
inline void sweepGroups(const Wavefront& f) {
    if (f.groupStarts) sweepGroupsWith<V, R, Perturbation, true>(f);
    else sweepGroupsWith<V, R, Perturbation, false>(f);
}

}  // namespace
}  // namespace talwen::pressure::relaxation::detail
