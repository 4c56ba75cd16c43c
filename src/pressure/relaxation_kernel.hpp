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

// V: a vector of V::N doubles (type V::T) with masks V::M; R vectors per band.
template <class V, int R, bool Perturbation>
inline void sweepBands(const Wavefront& f) {
    using T = typename V::T;
    using M = typename V::M;
    constexpr int N = V::N;
    constexpr int W = N * R;
    static_assert(W <= kMaxBand, "band wider than the layout's padding");
    const int nr = f.rows, nc = f.lines;
    double* const F = f.field;
    const long* const D = f.diagonal;
    const T omega = V::set1(f.omega);

    for (int A = 1; A <= nr; A += W) {
        T negDI[R], EI[R], F1I[R], WI[R], lane[R], prev[R];
        for (int r = 0; r < R; ++r) {
            const int a0 = A + r * N;
            negDI[r] = V::load(f.negDI + a0);
            EI[r] = V::load(f.EI + a0);
            F1I[r] = V::load(f.F1I + a0);
            if constexpr (!Perturbation) WI[r] = V::load(f.WI + a0);
            else WI[r] = V::set1(0.0);
            lane[r] = V::rowIndex(a0);
            // diagonal A: the first row's edge-line value, the others unused
            prev[r] = V::load(F + D[A] + a0);
        }

        auto step = [&](auto masked, int d) {
            constexpr bool Masked = decltype(masked)::value;
            double* const own = F + D[d];
            const double* const next = F + D[d + 1];
            const double* const src = Perturbation ? f.source + D[d] : nullptr;
            const double* const frz = Perturbation ? f.frozen + D[d] : nullptr;
            // (A - 1, d - A): new value of the row above the band
            const T above = V::set1(F[D[d - 1] + A - 1]);
            T midPlane = V::set1(0.0), first = midPlane, last = midPlane;
            if constexpr (Masked) {
                midPlane = V::set1(static_cast<double>(d - nc));
                first = midPlane;
                last = V::set1(static_cast<double>(d - 1 < nr ? d - 1 : nr));
            }
#pragma GCC unroll 8
            for (int r = R - 1; r >= 0; --r) {
                const int a0 = A + r * N;
                const T old = V::load(own + a0);
                const T below = V::load(next + a0 + 1);
                const T right = V::load(next + a0);
                const T left = prev[r];
                const T up = V::shiftIn(r == 0 ? above : prev[r - 1], prev[r]);
                T lower = right;
                M valid{};
                if constexpr (Masked) {
                    lower = V::select(V::equal(lane[r], midPlane), left, right);
                    valid = V::both(V::lessEqual(first, lane[r]), V::lessEqual(lane[r], last));
                }
                T g = V::mul(negDI[r], up);
                g = V::sub(g, V::mul(EI[r], below));
                g = V::sub(g, V::mul(F1I[r], left));
                g = V::sub(g, V::mul(F1I[r], lower));
                if constexpr (Perturbation) g = V::add(g, V::load(src + a0));
                else g = V::add(g, WI[r]);
                T v = V::add(V::mul(V::sub(g, old), omega), old);
                if constexpr (Perturbation) v = V::clearWhere(V::load(frz + a0), v);
                else v = V::clipNegative(v);
                if constexpr (Masked) v = V::select(valid, v, old);
                V::store(own + a0, v);
                prev[r] = v;
            }
        };

        // Steps d = A + 1 .. A + W - 1 + nc; in A + W .. A + nc - 1 every lane
        // of a full band is an interior node off the mid-plane.
        const int dEnd = A + W - 1 + nc;
        const bool full = A + W - 1 <= nr;
        int d = A + 1;
        if (full) {
            for (; d < A + W && d <= dEnd; ++d) step(Flag<true>{}, d);
            for (; d <= A + nc - 1; ++d) step(Flag<false>{}, d);
        }
        for (; d <= dEnd; ++d) step(Flag<true>{}, d);
    }
}

}  // namespace
}  // namespace talwen::pressure::relaxation::detail
