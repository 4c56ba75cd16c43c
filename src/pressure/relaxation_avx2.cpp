// The wavefront sweeps with AVX2: four nodes per instruction. Compiled for
// AVX2 through target options in this file only; called only when the
// processor has AVX2. No fused multiply-add: products and sums stay separate
// operations, as in the classic sweep.
#include <immintrin.h>

#include "pressure/relaxation_wavefront.hpp"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "pressure/relaxation_kernel.hpp"

namespace talwen::pressure::relaxation::detail {
namespace {

struct Avx2 {
    using T = __m256d;
    using M = __m256d;  // all bits set in a selected lane
    static constexpr int N = 4;
    static constexpr int kHeld = TALWEN_HELD_AT_MOST(4);  // vectors of lines held in registers: 16 lines

    static T load(const double* p) { return _mm256_load_pd(p); }
    static T loadu(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, T v) { _mm256_store_pd(p, v); }
    static T set1(double x) { return _mm256_set1_pd(x); }
    static T add(T x, T y) { return _mm256_add_pd(x, y); }
    static T sub(T x, T y) { return _mm256_sub_pd(x, y); }
    static T mul(T x, T y) { return _mm256_mul_pd(x, y); }
    // max(x, 0): the second operand when x is NaN or both are zero
    static T clipMax(T x) { return _mm256_max_pd(x, _mm256_setzero_pd()); }
    // x >= 0 ? x : 0 (a NaN fails the ordered test and becomes 0)
    static T clipNegative(T x) {
        return _mm256_and_pd(x, _mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_GE_OQ));
    }
    static T clearWhere(T mask, T x) { return _mm256_andnot_pd(mask, x); }
    // +0 in the lanes where `term` is a NaN
    static T clearWhereNaN(T term, T x) { return _mm256_and_pd(_mm256_cmp_pd(term, term, _CMP_ORD_Q), x); }
    static T select(M mask, T yes, T no) { return _mm256_blendv_pd(no, yes, mask); }
    static M lanes(int lo, int hi) {
        const T lane = _mm256_setr_pd(0.0, 1.0, 2.0, 3.0);
        return _mm256_and_pd(_mm256_cmp_pd(lane, _mm256_set1_pd(lo), _CMP_GE_OQ),
                             _mm256_cmp_pd(lane, _mm256_set1_pd(hi), _CMP_LE_OQ));
    }
    // [before[3], x[0], x[1], x[2]]
    static T shiftIn(T before, T x) {
        const T t = _mm256_permute2f128_pd(before, x, 0x21);  // before[2] before[3] x[0] x[1]
        return _mm256_shuffle_pd(t, x, 0x5);
    }
    // [x[1], x[2], x[3], after[0]]
    static T shiftOut(T x, T after) {
        const T t = _mm256_permute2f128_pd(x, after, 0x21);  // x[2] x[3] after[0] after[1]
        return _mm256_shuffle_pd(x, t, 0x5);
    }
};

}  // namespace

int heldLinesAvx2() { return Avx2::kHeld * Avx2::N; }

void sweepStaticAvx2(const Wavefront& f, Clip clip, Stage stage) { sweepPath<Avx2, false>(f, clip, stage); }
void sweepPerturbationAvx2(const Wavefront& f, Clip clip, Stage stage) { sweepPath<Avx2, true>(f, clip, stage); }

}  // namespace talwen::pressure::relaxation::detail

#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif
