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

    static T load(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, T v) { _mm256_storeu_pd(p, v); }
    static T set1(double x) { return _mm256_set1_pd(x); }
    static T rowIndex(int a0) {
        const double a = a0;
        return _mm256_setr_pd(a, a + 1.0, a + 2.0, a + 3.0);
    }
    static T add(T x, T y) { return _mm256_add_pd(x, y); }
    static T sub(T x, T y) { return _mm256_sub_pd(x, y); }
    static T mul(T x, T y) { return _mm256_mul_pd(x, y); }
    // x >= 0 ? x : 0 (a NaN fails the ordered test and becomes 0)
    static T clipNegative(T x) {
        return _mm256_and_pd(x, _mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_GE_OQ));
    }
    static T clearWhere(T mask, T x) { return _mm256_andnot_pd(mask, x); }
    static T select(M mask, T yes, T no) { return _mm256_blendv_pd(no, yes, mask); }
    static M equal(T x, T y) { return _mm256_cmp_pd(x, y, _CMP_EQ_OQ); }
    static M lessEqual(T x, T y) { return _mm256_cmp_pd(x, y, _CMP_LE_OQ); }
    static M both(M x, M y) { return _mm256_and_pd(x, y); }
    // [lower[3], x[0], x[1], x[2]]: each lane takes the lane before it
    static T shiftIn(T lower, T x) {
        const T t = _mm256_permute2f128_pd(lower, x, 0x21);  // lower[2] lower[3] x[0] x[1]
        return _mm256_shuffle_pd(t, x, 0x5);
    }
};

}  // namespace

int groupRowsAvx2() { return Pair<Avx2>::N; }
void sweepStaticAvx2(const Wavefront& f) { sweepGroups<Pair<Avx2>, 2, false>(f); }
void sweepPerturbationAvx2(const Wavefront& f) { sweepGroups<Pair<Avx2>, 2, true>(f); }

}  // namespace talwen::pressure::relaxation::detail

#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif
