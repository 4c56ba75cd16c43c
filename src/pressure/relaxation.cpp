#include "pressure/relaxation.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The portable path's generic vectors never cross a call boundary: the note
// on their ABI does not apply (it is given at the end of the file, so it is
// off for the whole file).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
#include "model/cancel.hpp"
#include "pressure/relaxation_kernel.hpp"
#include "pressure/relaxation_scalar.hpp"
#include "pressure/relaxation_wavefront.hpp"

namespace talwen::pressure::relaxation {

namespace detail {
namespace {

// Two lanes in the compiler's generic vectors (on x86-64: SSE2, on other
// processors their 128-bit vectors); each lane is the classic expression on
// one node.
struct Portable {
    using T = double __attribute__((vector_size(16)));
    using M = long long __attribute__((vector_size(16)));  // all bits set in a selected lane
    static constexpr int N = 2;

    static T load(const double* p) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static void store(double* p, T v) { std::memcpy(p, &v, sizeof v); }
    static T set1(double a) { return T{a, a}; }
    static T rowIndex(int a0) {
        const double a = a0;
        return T{a, a + 1.0};
    }
    static T add(T a, T b) { return a + b; }
    static T sub(T a, T b) { return a - b; }
    static T mul(T a, T b) { return a * b; }
    // a >= 0 ? a : 0 (a NaN fails the test and becomes 0)
    static T clipNegative(T a) {
        return reinterpret_cast<T>(reinterpret_cast<M>(a) & (a >= 0.0));
    }
    static T clearWhere(T mask, T a) {
        return reinterpret_cast<T>(~reinterpret_cast<M>(mask) & reinterpret_cast<M>(a));
    }
    static T select(M mask, T yes, T no) {
        return reinterpret_cast<T>((mask & reinterpret_cast<M>(yes)) |
                                   (~mask & reinterpret_cast<M>(no)));
    }
    static M equal(T a, T b) { return a == b; }
    static M lessEqual(T a, T b) { return a <= b; }
    static M both(M a, M b) { return a & b; }
    // [lower[1], a[0]]: each lane takes the lane before it
    static T shiftIn(T lower, T a) {
#if defined(__clang__)
        return __builtin_shufflevector(lower, a, 1, 2);
#else
        return __builtin_shuffle(lower, a, M{1, 2});
#endif
    }
};

}  // namespace

void sweepStaticPortable(const Wavefront& f) { sweepGroups<Portable, 4, false>(f); }
void sweepPerturbationPortable(const Wavefront& f) { sweepGroups<Portable, 4, true>(f); }

namespace {

// The wedge in the diagonal layout with its row coefficients; reused by the
// solves of one thread.
struct Layout {
    std::vector<double> field, source, frozen;
    std::vector<double> negDI, EI, F1I, WI;
    std::vector<double> midPlane;  // line 1 before the sweep, by row a
    int nr = 0, nc = 0;
    long stride = 0;

    // Diagonals 0 .. nr + nc + 2 kMaxLanes + 2 of rows 0 .. stride - 1: room
    // for every lane of every group. The places outside the grid hold zeros
    // or values of earlier solves; they only feed lanes whose results are
    // dropped.
    void shape(int rows, int lines) {
        const std::size_t rowsPadded = static_cast<std::size_t>(rows + kMaxLanes + 2);
        nr = rows;
        nc = lines;
        stride = nr + kMaxLanes + 2;
        const std::size_t size = static_cast<std::size_t>(nr + nc + 2 * kMaxLanes + 3) *
                                 static_cast<std::size_t>(stride);
        if (field.size() < size) field.resize(size, 0.0);
        negDI.assign(rowsPadded, 0.0);
        EI.assign(rowsPadded, 0.0);
        F1I.assign(rowsPadded, 0.0);
        WI.assign(rowsPadded, 0.0);
        midPlane.assign(static_cast<std::size_t>(nr + 2), 0.0);
    }
    double& at(std::vector<double>& v, int a, int b) { return v[(a + b) * stride + a]; }
    Wavefront view(double omega) {
        Wavefront f;
        f.rows = nr;
        f.lines = nc;
        f.field = field.data();
        f.stride = stride;
        f.negDI = negDI.data();
        f.EI = EI.data();
        f.F1I = F1I.data();
        f.WI = WI.data();
        f.source = source.data();
        f.frozen = frozen.data();
        f.omega = omega;
        return f;
    }
};

Layout& scratch() {
    thread_local Layout layout;
    return layout;
}

}  // namespace
}  // namespace detail

namespace {

using detail::Wavefront;

using Sweep = void (*)(const Wavefront&);

Sweep staticSweep(Path path) {
    switch (path) {
        case Path::Avx512: return detail::sweepStaticAvx512;
        case Path::Avx2: return detail::sweepStaticAvx2;
        default: return detail::sweepStaticPortable;
    }
}

Sweep perturbationSweep(Path path) {
    switch (path) {
        case Path::Avx512: return detail::sweepPerturbationAvx512;
        case Path::Avx2: return detail::sweepPerturbationAvx2;
        default: return detail::sweepPerturbationPortable;
    }
}

// Row a of the layout is global line IFK - a; line b is axial line NZ - b.
void loadCoefficients(detail::Layout& L, const double* DI, const double* EI, const double* F1I,
                      const double* WI, int IFK) {
    for (int a = 1; a <= L.nr; ++a) {
        const int k = IFK - a;
        L.negDI[a] = -DI[k - 1];
        L.EI[a] = EI[k - 1];
        L.F1I[a] = F1I[k - 1];
        if (WI) L.WI[a] = WI[k - 1];
    }
}

Outcome staticWavefront(const StaticProblem& p, Path path) {
    detail::Layout& L = detail::scratch();
    const int nr = p.IFK - p.IFP - 1, nc = p.NZ - 1;
    L.shape(nr, nc);
    const long ld = p.ldP;
    auto P = [&](int k, int j) -> double& { return p.P[(j - 1) * ld + (k - 1)]; };
    for (int a = 0; a <= nr + 1; ++a)
        for (int b = 0; b <= nc; ++b) L.at(L.field, a, b) = P(p.IFK - a, p.NZ - b);
    loadCoefficients(L, p.DI, p.EI, p.F1I, p.WI, p.IFK);
    const Wavefront f = L.view(p.omega);
    const Sweep sweep = staticSweep(path);

    Outcome out;
    int IP = 1;
    for (;;) {
        for (int a = 0; a <= nr + 1; ++a) L.midPlane[a] = L.at(L.field, a, nc);
        sweep(f);
        ++out.sweeps;
        bool converged = true;
        // rows IFP .. IFK, as the classic test visits them
        for (int a = nr + 1; a >= 0; --a) {
            const double old = L.midPlane[a];
            if (!(std::fabs(L.at(L.field, a, nc) - old) <= p.TOL * old)) {
                converged = false;
                break;
            }
        }
        if (converged) {
            out.converged = true;
            break;
        }
        if (cancelRequested()) {
            out.cancelled = true;
            break;
        }
        IP = IP + 1;
        if (IP == p.IMAX) break;
    }
    for (int a = 1; a <= nr; ++a)
        for (int b = 1; b <= nc; ++b) P(p.IFK - a, p.NZ - b) = L.at(L.field, a, b);
    return out;
}

Outcome perturbationWavefront(const PerturbationProblem& p, Path path) {
    detail::Layout& L = detail::scratch();
    const int nr = p.NFI - 2, nc = p.NZ - 1;
    L.shape(nr, nc);
    if (L.source.size() < L.field.size()) L.source.resize(L.field.size(), 0.0);
    if (L.frozen.size() < L.field.size()) L.frozen.resize(L.field.size(), 0.0);
    double frozenBits;
    const std::uint64_t allBits = ~std::uint64_t{0};
    std::memcpy(&frozenBits, &allBits, sizeof frozenBits);
    auto PS = [&](int m, int j) -> double& { return p.PS[(j - 1) * long{p.ldPS} + (m - 1)]; };
    // local row m = NFI - a is global line IFK - a
    for (int a = 0; a <= nr + 1; ++a)
        for (int b = 0; b <= nc; ++b) {
            const int m = p.NFI - a, j = p.NZ - b;
            L.at(L.field, a, b) = PS(m, j);
            if (a >= 1 && a <= nr && b >= 1) {
                L.at(L.source, a, b) = p.R[(j - 1) * long{p.ldR} + (m - 1)];
                const bool cavitated = p.P[(j - 1) * long{p.ldP} + (p.IFK - a - 1)] == 0.0;
                L.at(L.frozen, a, b) = cavitated ? frozenBits : 0.0;
            }
        }
    loadCoefficients(L, p.DI, p.EI, p.F1I, nullptr, p.IFK);
    const Wavefront f = L.view(p.omega);
    const Sweep sweep = perturbationSweep(path);

    Outcome out;
    int IP = 1;
    for (;;) {
        for (int a = 0; a <= nr + 1; ++a) L.midPlane[a] = L.at(L.field, a, nc);
        sweep(f);
        ++out.sweeps;
        bool converged = true;
        for (int a = nr; a >= 1; --a) {
            const double old = L.midPlane[a];
            if (!(std::fabs(L.at(L.field, a, nc) - old) <= std::fabs(p.TOL * old))) {
                converged = false;
                break;
            }
        }
        if (converged) {
            out.converged = true;
            break;
        }
        if (cancelRequested()) {
            out.cancelled = true;
            break;
        }
        IP = IP + 1;
        if (IP == p.IMAX) break;
    }
    for (int a = 1; a <= nr; ++a)
        for (int b = 1; b <= nc; ++b) PS(p.NFI - a, p.NZ - b) = L.at(L.field, a, b);
    return out;
}

Path resolve(std::optional<Path> path) {
    const Path chosen = path ? *path : activePath();
    return supported(chosen) ? chosen : Path::Portable;
}

}  // namespace

bool supported(Path path) {
    switch (path) {
        case Path::Scalar:
        case Path::Portable: return true;
#if defined(__x86_64__) || defined(__i386__)
        case Path::Avx2: return __builtin_cpu_supports("avx2");
        case Path::Avx512: return __builtin_cpu_supports("avx512f");
#else
        case Path::Avx2:
        case Path::Avx512: return false;
#endif
    }
    return false;
}

const char* name(Path path) {
    switch (path) {
        case Path::Scalar: return "scalar";
        case Path::Portable: return "portable";
        case Path::Avx2: return "avx2";
        case Path::Avx512: return "avx512";
    }
    return "?";
}

std::optional<Path> parsePath(std::string_view text) {
    for (Path p : {Path::Scalar, Path::Portable, Path::Avx2, Path::Avx512})
        if (text == name(p)) return p;
    return std::nullopt;
}

Path activePath() {
    static const Path path = [] {
        Path widest = Path::Portable;
        if (supported(Path::Avx2)) widest = Path::Avx2;
        if (supported(Path::Avx512)) widest = Path::Avx512;
        const char* env = std::getenv("TALWEN_SOLVER_PATH");
        if (!env || !*env || std::string_view(env) == "auto") return widest;
        const std::optional<Path> wanted = parsePath(env);
        if (!wanted) {
            std::fprintf(stderr, "TALWEN_SOLVER_PATH=%s: unknown solver path, using %s\n", env,
                         name(widest));
            return widest;
        }
        if (!supported(*wanted)) {
            std::fprintf(stderr,
                         "TALWEN_SOLVER_PATH=%s: not supported by this processor, using %s\n",
                         env, name(widest));
            return widest;
        }
        return *wanted;
    }();
    return path;
}

Outcome solveStatic(const StaticProblem& p, std::optional<Path> path) {
    const Path use = resolve(path);
    // the wavefront needs an interior
    if (use == Path::Scalar || p.IFK - p.IFP - 1 < 1 || p.NZ - 1 < 1) return detail::staticScalar(p);
    return staticWavefront(p, use);
}

Outcome solvePerturbation(const PerturbationProblem& p, std::optional<Path> path) {
    const Path use = resolve(path);
    if (use == Path::Scalar || p.NFI - 2 < 1 || p.NZ - 1 < 1) return detail::perturbationScalar(p);
    return perturbationWavefront(p, use);
}

}  // namespace talwen::pressure::relaxation
