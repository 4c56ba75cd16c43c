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
#include "pressure/crew.hpp"
#include "pressure/relaxation_kernel.hpp"
#include "pressure/relaxation_layout.hpp"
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

int groupRowsPortable() { return Portable::N; }
void sweepStaticPortable(const Wavefront& f) { sweepGroups<Portable, 4, false>(f); }
void sweepPerturbationPortable(const Wavefront& f) { sweepGroups<Portable, 4, true>(f); }

namespace {

}  // namespace

Layout& scratch() {
    thread_local Layout layout;
    return layout;
}

}  // namespace detail

namespace {

using detail::Layout;
using detail::Settled;
using detail::Sweep;
using detail::Wavefront;

Sweep staticSweep(Path path) {
    switch (path) {
        case Path::Avx512: return detail::sweepStaticAvx512;
        case Path::Avx2: return detail::sweepStaticAvx2;
        default: return detail::sweepStaticPortable;
    }
}

int groupRows(Path path) {
    switch (path) {
        case Path::Avx512: return detail::groupRowsAvx512();
        case Path::Avx2: return detail::groupRowsAvx2();
        default: return detail::groupRowsPortable();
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
void loadCoefficients(Layout& L, const double* DI, const double* EI, const double* F1I,
                      const double* WI, int IFK) {
    for (int a = 1; a <= L.nr; ++a) {
        const int k = IFK - a;
        L.negDI[a] = -DI[k - 1];
        L.EI[a] = EI[k - 1];
        L.F1I[a] = F1I[k - 1];
        if (WI) L.WI[a] = WI[k - 1];
    }
}

// The mid-plane test of the static solve: rows IFP .. IFK, as the classic
// test visits them.
bool staticSettled(const void* problem, int first, int last, const double* before, const double* after, long step) {
    const double TOL = static_cast<const StaticProblem*>(problem)->TOL;
    for (int a = last; a >= first; --a) {
        const double old = before[a];
        if (!(std::fabs(after[a * step] - old) <= TOL * old)) return false;
    }
    return true;
}

// The mid-plane test of the perturbation solve: the interior rows.
bool perturbationSettled(const void* problem, int first, int last, const double* before, const double* after,
                         long step) {
    const double TOL = static_cast<const PerturbationProblem*>(problem)->TOL;
    for (int a = last; a >= first; --a) {
        const double old = before[a];
        if (!(std::fabs(after[a * step] - old) <= std::fabs(TOL * old))) return false;
    }
    return true;
}

// Sweeps in place until the mid-plane settles, a stop, or the sweep counter
// reaches IMAX; or, when `handOver` says so before a sweep, until then
// (neither converged nor cancelled, fewer sweeps than the limit).
template <class HandOver>
Outcome relaxInPlace(Layout& L, const Wavefront& f, Sweep sweep, Settled settled, const void* problem, int IMAX,
                     HandOver handOver) {
    Outcome out;
    int IP = 1;
    const bool edges = settled == staticSettled;
    for (;;) {
        if (handOver()) break;
        for (int a = 0; a <= L.nr + 1; ++a) L.midPlane[a] = L.at(L.field, a, L.nc);
        sweep(f);
        ++out.sweeps;
        // row a on the mid-plane line lies at index(0, nc) + a (stride + 1)
        if (settled(problem, edges ? 0 : 1, edges ? L.nr + 1 : L.nr, L.midPlane.data(), &L.at(L.field, 0, L.nc),
                    L.stride + 1)) {
            out.converged = true;
            break;
        }
        if (cancelRequested()) {
            out.cancelled = true;
            break;
        }
        IP = IP + 1;
        if (IP == IMAX) break;
    }
    return out;
}

// Alone, or with the crew from the first sweep at which a helper is there
// (a helper that comes late finds the sweeps so far done); `result` is the
// solved field.
Outcome relax(Layout& L, const Wavefront& f, Path path, Sweep sweep, Settled settled, const void* problem, int IMAX,
              Crew* crew, const double*& result) {
    result = L.field.data();
    const int rows = groupRows(path);
    const bool together = crew && crew->size() > 1 && detail::bandsAtMost(L.nr, L.nc, rows) >= 2;
    if (!together) return relaxInPlace(L, f, sweep, settled, problem, IMAX, [] { return false; });
    const Outcome alone = relaxInPlace(L, f, sweep, settled, problem, IMAX, [&] { return crew->helpers() > 0; });
    const int IP = 1 + alone.sweeps;  // the classic counter
    if (alone.converged || alone.cancelled || IP == IMAX) return alone;
    Outcome out = detail::relaxTogether(L, f, sweep, rows, settled == perturbationSettled, settled, problem,
                                        IMAX >= 2 ? IMAX - alone.sweeps : IMAX, *crew, result);
    out.sweeps += alone.sweeps;
    return out;
}

Outcome staticWavefront(const StaticProblem& p, Path path, Crew* crew) {
    Layout& L = detail::scratch();
    const int nr = p.IFK - p.IFP - 1, nc = p.NZ - 1;
    L.shape(nr, nc);
    const long ld = p.ldP;
    auto P = [&](int k, int j) -> double& { return p.P[(j - 1) * ld + (k - 1)]; };
    for (int a = 0; a <= nr + 1; ++a)
        for (int b = 0; b <= nc; ++b) L.at(L.field, a, b) = P(p.IFK - a, p.NZ - b);
    loadCoefficients(L, p.DI, p.EI, p.F1I, p.WI, p.IFK);
    const double* result = nullptr;
    const Outcome out = relax(L, L.view(p.omega), path, staticSweep(path), staticSettled, &p, p.IMAX, crew, result);
    for (int a = 1; a <= nr; ++a)
        for (int b = 1; b <= nc; ++b) P(p.IFK - a, p.NZ - b) = result[L.index(a, b)];
    return out;
}

Outcome perturbationWavefront(const PerturbationProblem& p, Path path, Crew* crew) {
    Layout& L = detail::scratch();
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
    const double* result = nullptr;
    const Outcome out = relax(L, L.view(p.omega), path, perturbationSweep(path), perturbationSettled, &p, p.IMAX,
                              crew, result);
    for (int a = 1; a <= nr; ++a)
        for (int b = 1; b <= nc; ++b) PS(p.NFI - a, p.NZ - b) = result[L.index(a, b)];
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
    if (supported(Path::Avx512)) return Path::Avx512;
    if (supported(Path::Avx2)) return Path::Avx2;
    return Path::Portable;
}

int crewLimit(int rows, int lines, std::optional<Path> path) {
    const Path use = resolve(path);
    if (use == Path::Scalar || rows < 1 || lines < 1) return 1;
    return detail::bandsAtMost(rows, lines, groupRows(use));
}

Outcome solveStatic(const StaticProblem& p, std::optional<Path> path, Crew* crew) {
    const Path use = resolve(path);
    // the wavefront needs an interior
    if (use == Path::Scalar || p.IFK - p.IFP - 1 < 1 || p.NZ - 1 < 1) return detail::staticScalar(p);
    return staticWavefront(p, use, crew);
}

Outcome solvePerturbation(const PerturbationProblem& p, std::optional<Path> path, Crew* crew) {
    const Path use = resolve(path);
    if (use == Path::Scalar || p.NFI - 2 < 1 || p.NZ - 1 < 1) return detail::perturbationScalar(p);
    return perturbationWavefront(p, use, crew);
}

}  // namespace talwen::pressure::relaxation
