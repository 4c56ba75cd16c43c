// The wavefront sweeps with AVX-512F: eight nodes per instruction. Compiled
// for AVX-512F through target options in this file only; called only when the
// processor has AVX-512F. No fused multiply-add: products and sums stay
// separate operations, as in the classic sweep.
#include <immintrin.h>

#include "pressure/relaxation_wavefront.hpp"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif

#include "pressure/relaxation_kernel.hpp"

namespace talwen::pressure::relaxation::detail {
namespace {

// (the all-lanes masked forms: the plain ones start from an undefined
// register, which GCC 12 reports as uninitialised)
struct Avx512 {
    using T = __m512d;
    using M = __mmask8;
    static constexpr int N = 8;
    static constexpr int kHeld = TALWEN_HELD_AT_MOST(8);  // vectors of a diagonal held in registers: 64 lines

    static T load(const double* p) { return _mm512_load_pd(p); }
    static T loadu(const double* p) { return _mm512_loadu_pd(p); }
    static void store(double* p, T v) { _mm512_store_pd(p, v); }
    static T set1(double x) { return _mm512_set1_pd(x); }
    static T add(T x, T y) { return _mm512_add_pd(x, y); }
    static T sub(T x, T y) { return _mm512_sub_pd(x, y); }
    static T mul(T x, T y) { return _mm512_mul_pd(x, y); }
    // max(x, 0): the second operand when x is NaN or both are zero
    static T clipMax(T x) { return _mm512_maskz_max_pd(0xFF, x, _mm512_setzero_pd()); }
    // x >= 0 ? x : 0 (a NaN fails the ordered test and becomes 0)
    static T clipNegative(T x) {
        return _mm512_maskz_mov_pd(_mm512_cmp_pd_mask(x, _mm512_setzero_pd(), _CMP_GE_OQ), x);
    }
    static T clearWhere(T mask, T x) {
        return _mm512_castsi512_pd(
            _mm512_maskz_andnot_epi64(0xFF, _mm512_castpd_si512(mask), _mm512_castpd_si512(x)));
    }
    // +0 in the lanes where `term` is a NaN
    static T clearWhereNaN(T term, T x) { return _mm512_maskz_mov_pd(_mm512_cmp_pd_mask(term, term, _CMP_ORD_Q), x); }
    static T select(M mask, T yes, T no) { return _mm512_mask_blend_pd(mask, no, yes); }
    static M lanes(int lo, int hi) {
        unsigned m = 0xFF;
        if (lo > 0) m = lo >= 8 ? 0 : m & (0xFFu << lo);
        if (hi < 7) m = hi < 0 ? 0 : m & (0xFFu >> (7 - hi));
        return static_cast<M>(m);
    }
    // [before[7], x[0], ..., x[6]]
    static T shiftIn(T before, T x) {
        return _mm512_castsi512_pd(
            _mm512_maskz_alignr_epi64(0xFF, _mm512_castpd_si512(x), _mm512_castpd_si512(before), 7));
    }
    // [x[1], ..., x[7], after[0]]
    static T shiftOut(T x, T after) {
        return _mm512_castsi512_pd(
            _mm512_maskz_alignr_epi64(0xFF, _mm512_castpd_si512(after), _mm512_castpd_si512(x), 1));
    }
};

}  // namespace

int heldLinesAvx512() { return Avx512::kHeld * Avx512::N; }

void sweepStaticAvx512(const Wavefront& f, Clip clip, Stage stage) { sweepPath<Avx512, false>(f, clip, stage); }
void sweepPerturbationAvx512(const Wavefront& f, Clip clip, Stage stage) { sweepPath<Avx512, true>(f, clip, stage); }

}  // namespace talwen::pressure::relaxation::detail

#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif
