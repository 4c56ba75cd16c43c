#include "pressure/relaxation.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    static constexpr int kHeld = 0;  // too few registers to hold a diagonal: one vector at a time

    // (every vector of the layout starts on a multiple of two doubles: aligned
    // loads can be taken straight into the arithmetic)
    static T load(const double* p) {
        T v;
        std::memcpy(&v, __builtin_assume_aligned(p, sizeof v), sizeof v);
        return v;
    }
    static T loadu(const double* p) { return load(p); }
    static void store(double* p, T v) { std::memcpy(__builtin_assume_aligned(p, sizeof v), &v, sizeof v); }
    static T set1(double a) { return T{a, a}; }
    static T add(T a, T b) { return a + b; }
    static T sub(T a, T b) { return a - b; }
    static T mul(T a, T b) { return a * b; }
    // max(a, 0), 0 for a NaN: what a >= 0 ? a : 0 gives except for a -0
    static T clipMax(T a) {
#if defined(__SSE2__)
        return _mm_max_pd(a, _mm_setzero_pd());
#else
        return clipNegative(a);
#endif
    }
    // a >= 0 ? a : 0 (a NaN fails the test and becomes 0)
    static T clipNegative(T a) {
        return reinterpret_cast<T>(reinterpret_cast<M>(a) & (a >= 0.0));
    }
    static T clearWhere(T mask, T a) {
        return reinterpret_cast<T>(~reinterpret_cast<M>(mask) & reinterpret_cast<M>(a));
    }
    // +0 in the lanes where `term` is a NaN
    static T clearWhereNaN(T term, T a) { return reinterpret_cast<T>(reinterpret_cast<M>(a) & (term == term)); }
    static T select(M mask, T yes, T no) {
        return reinterpret_cast<T>((mask & reinterpret_cast<M>(yes)) |
                                   (~mask & reinterpret_cast<M>(no)));
    }
    // (from scalar tests: SSE2 has no compare of 64-bit lanes)
    static M lanes(int lo, int hi) {
        const long long first = lo <= 0 && hi >= 0, second = lo <= 1 && hi >= 1;
        return M{-first, -second};
    }
    // [before[1], a[0]]
    static T shiftIn(T before, T a) {
#if defined(__SSE2__)
        return _mm_shuffle_pd(before, a, 1);
#elif defined(__clang__)
        return __builtin_shufflevector(before, a, 1, 2);
#else
        return __builtin_shuffle(before, a, M{1, 2});
#endif
    }
    // [a[1], after[0]]
    static T shiftOut(T a, T after) { return shiftIn(a, after); }
};

}  // namespace

// one pair at a time: four to a cache line (wider groups spill registers)
using PortableLine = Portable;

void sweepStaticPortable(const Wavefront& f, Clip clip, Stage stage) { sweepPath<PortableLine, false>(f, clip, stage); }
void sweepPerturbationPortable(const Wavefront& f, Clip clip, Stage stage) { sweepPath<PortableLine, true>(f, clip, stage); }

std::size_t layoutBytes(int nr, int nc, bool perturbation) {
    // what Layout::shape() allocates
    const std::size_t size = Diagonals::doubles(nr, nc);
    std::size_t n = static_cast<std::size_t>(nr + nc + 2) * sizeof(long);  // the diagonals
    n += (perturbation ? 3 : 1) * size * sizeof(double);                   // field (free term, frozen)
    n += headDoubles(nr, nc) * sizeof(double);                             // a staged sweep's head
    n += static_cast<std::size_t>(kCoefficients * 8 * coefficientCopy(nr)) * sizeof(double);
    n += 2 * static_cast<std::size_t>(nr + 2) * sizeof(double);            // edge line, mid-plane
    return n;
}

void undoHead(const Wavefront& f) {
    // a head sweep updates lines 0 .. d - 2 of diagonal d
    for (int d = 2; d <= f.lines; ++d) {
        const long at = f.diagonal[d];
        std::memcpy(f.field + at, f.headBackup + at, static_cast<std::size_t>(d - 1) * sizeof(double));
    }
}

Layout& scratch() {
    thread_local Layout layout;
    return layout;
}

// The mid-plane tests: the static one on rows IFP .. IFK as the classic test
// visits them, the perturbation one on the interior rows.
bool settled(Problem problem, int first, int last, const double* before, const MidPlaneLine& after) {
    if (const StaticProblem* const* still = std::get_if<const StaticProblem*>(&problem)) {
        const double TOL = (*still)->TOL;
        for (int a = last; a >= first; --a) {
            const double old = before[a];
            if (!(std::fabs(after[a] - old) <= TOL * old)) return false;
        }
        return true;
    }
    const double TOL = std::get<const PerturbationProblem*>(problem)->TOL;
    for (int a = last; a >= first; --a) {
        const double old = before[a];
        if (!(std::fabs(after[a] - old) <= std::fabs(TOL * old))) return false;
    }
    return true;
}

}  // namespace detail

namespace {

using detail::Layout;
using detail::MidPlaneLine;
using detail::Sweep;
using detail::Wavefront;

Sweep sweepOf(Path path, SolveKind kind, detail::Clip clip) {
    Sweep s;
    s.clip = clip;
    const bool still = kind == SolveKind::Static;
    switch (path) {
        case Path::Avx512:
            if (still) s.staticSweep = detail::sweepStaticAvx512;
            else s.perturbationSweep = detail::sweepPerturbationAvx512;
            s.stagedLines = detail::heldLinesAvx512();
            break;
        case Path::Avx2:
            if (still) s.staticSweep = detail::sweepStaticAvx2;
            else s.perturbationSweep = detail::sweepPerturbationAvx2;
            s.stagedLines = detail::heldLinesAvx2();
            break;
        default:
            if (still) s.staticSweep = detail::sweepStaticPortable;
            else s.perturbationSweep = detail::sweepPerturbationPortable;
            break;
    }
    return s;
}

// Sweeps in place until the mid-plane settles, a stop, or the sweep counter
// reaches IMAX; or, when `handOver` says so before a sweep, until then
// (neither converged nor cancelled, fewer sweeps than the limit).
template <class HandOver>
SolveStats relaxInPlace(Layout& L, const Wavefront& f, const Sweep& sweep, detail::Problem problem, int IMAX,
                        HandOver handOver) {
    SolveStats out;
    int IP = 1;
    // the static test takes the edge rows too, the perturbation test not
    const bool edges = detail::kindOf(problem) == SolveKind::Static;
    const MidPlaneLine now{L.field.data(), &L.diagonals, L.nc};
    for (;;) {
        if (handOver()) break;
        for (int a = 0; a <= L.nr + 1; ++a) L.midPlane[a] = now[a];
        sweep(f);
        ++out.sweeps;
        if (detail::settled(problem, edges ? 0 : 1, edges ? L.nr + 1 : L.nr, L.midPlane.data(), now)) {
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

// relaxInPlace without a hand-over, for a wedge a path sweeps in stages:
// sweep s's tail runs with sweep s + 1's head, which is taken back when
// sweep s is the last.
SolveStats relaxStaged(Layout& L, const Wavefront& f, const Sweep& sweep, detail::Problem problem, int IMAX) {
    SolveStats out;
    int IP = 1;
    const bool edges = detail::kindOf(problem) == SolveKind::Static;
    const MidPlaneLine now{L.field.data(), &L.diagonals, L.nc};
    // a head leaves the mid-plane line as it is: the copy before sweep s + 1
    // can be made after its head
    for (int a = 0; a <= L.nr + 1; ++a) L.midPlane[a] = now[a];
    sweep(f, detail::Stage::First);
    for (;;) {
        sweep(f, detail::Stage::Turn);
        ++out.sweeps;
        bool stop = false;
        if (detail::settled(problem, edges ? 0 : 1, edges ? L.nr + 1 : L.nr, L.midPlane.data(), now)) {
            out.converged = true;
            stop = true;
        } else if (cancelRequested()) {
            out.cancelled = true;
            stop = true;
        } else {
            IP = IP + 1;
            stop = IP == IMAX;
        }
        if (stop) {
            detail::undoHead(f);
            return out;
        }
        for (int a = 0; a <= L.nr + 1; ++a) L.midPlane[a] = now[a];
        sweep(f, detail::Stage::Middle);
    }
}

// Alone, or with the crew from the first sweep at which a helper is there
// (a helper that comes late finds the sweeps so far done); `result` is the
// solved field.
SolveStats relax(Layout& L, const Wavefront& f, Path path, const Sweep& sweep, detail::Problem problem, int IMAX,
                 Crew* crew, const double*& result) {
    result = L.field.data();
    const int leastNodes = bandNodes(path);
    const bool together = crew && crew->size() > 1 && detail::bandsAtMost(L.nr, L.nc, leastNodes) >= 2;
    // (a solve that needs the exact clip or the frozen field sweeps whole)
    if (!together && sweep.clip == detail::Clip::Max && detail::stageable(L.nr, L.nc, sweep.stagedLines))
        return relaxStaged(L, f, sweep, problem, IMAX);
    if (!together) return relaxInPlace(L, f, sweep, problem, IMAX, [] { return false; });
    const SolveStats alone = relaxInPlace(L, f, sweep, problem, IMAX, [&] { return crew->helpers() > 0; });
    const int IP = 1 + alone.sweeps;  // the classic counter
    if (alone.converged || alone.cancelled || IP == IMAX) return alone;
    SolveStats out = detail::relaxTogether(L, f, sweep, problem, leastNodes, IMAX >= 2 ? IMAX - alone.sweeps : IMAX,
                                           *crew, result);
    out.sweeps += alone.sweeps;
    return out;
}

// The row coefficients of the layout, row a being global line IFK - a; the
// free term WI of a static solve (none, 0, for a perturbation).
void loadRows(Layout& L, int IFK, const double* DI, const double* EI, const double* F1I, const double* WI) {
    L.loadCoefficients([&](int k, int a) {
        const int g = IFK - a - 1;
        switch (k) {
            case detail::kNegDI: return -DI[g];
            case detail::kEI: return EI[g];
            case detail::kF1I: return F1I[g];
            default: return WI ? WI[g] : 0.0;
        }
    });
}

// The solved interior rows 1 .. nr of lines 1 .. nc back into the matrix:
// line b is its column NZ - b, row a the row `top` - a.
void storeInterior(const Layout& L, const double* result, double* matrix, long ld, int NZ, int top) {
    const long* const D = L.diagonals.offset.data();
    for (int b = 1; b <= L.nc; ++b) {
        double* const column = matrix + (NZ - b - 1) * ld + (top - 1);
        for (int a = 1; a <= L.nr; ++a) column[-a] = result[D[a + b] + b - 1];
    }
}

SolveStats staticWavefront(const StaticProblem& p, Path path, Crew* crew) {
    Layout& L = detail::scratch();
    const int nr = p.IFK - p.IFP - 1, nc = p.NZ - 1;
    // shaped for a perturbation too: what a thread holds does not depend on
    // the kinds of solve it happened to make (solveMemory())
    L.shape(nr, nc, true);
    const long ld = p.ldP;
    // line b of the layout is column NZ - b of P, row a its row IFK - a
    double* const P = p.P;
    const int NZ = p.NZ, IFK = p.IFK;
    for (int a = 0; a <= nr + 1; ++a) L.edgeLine[a] = P[(NZ - 1) * ld + (IFK - a - 1)];
    std::uint64_t negative = 0;
    {
        double* const field = L.field.data();
        const long* const D = L.diagonals.offset.data();
        for (int b = 1; b <= nc; ++b) {
            const double* const column = P + (NZ - b - 1) * ld + (IFK - 1);
            field[D[b] + b - 1] = column[0];
            for (int a = 1; a <= nr; ++a) {
                const double v = column[-a];
                field[D[a + b] + b - 1] = v;
                std::uint64_t bits;
                std::memcpy(&bits, &v, sizeof bits);
                negative |= static_cast<std::uint64_t>(bits == (std::uint64_t{1} << 63));
            }
            field[D[nr + 1 + b] + b - 1] = column[-(nr + 1)];
        }
    }
    loadRows(L, p.IFK, p.DI, p.EI, p.F1I, p.WI);
    // a -0 is the only value whose clip by a max differs from the classic
    // one (a sweep gives -0 only where the old value is -0)
    const detail::Clip clip = negative != 0 ? detail::Clip::Exact : detail::Clip::Max;
    const double* result = nullptr;
    const SolveStats out = relax(L, L.view(p.omega), path, sweepOf(path, SolveKind::Static, clip), &p, p.IMAX, crew,
                                 result);
    storeInterior(L, result, P, ld, NZ, IFK);
    return out;
}

SolveStats perturbationWavefront(const PerturbationProblem& p, Path path, Crew* crew) {
    Layout& L = detail::scratch();
    const int nr = p.NFI - 2, nc = p.NZ - 1;
    L.shape(nr, nc, true);
    double frozenBits;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    bool nanTerm = false;
    const std::uint64_t allBits = ~std::uint64_t{0};
    std::memcpy(&frozenBits, &allBits, sizeof frozenBits);
    // local row m = NFI - a is global line IFK - a; line b is column NZ - b
    double* const PS = p.PS;
    const double* const R = p.R;
    const double* const P = p.P;
    const long ldPS = p.ldPS, ldR = p.ldR, ldP = p.ldP;
    const int NFI = p.NFI, NZ = p.NZ, IFK = p.IFK;
    for (int a = 0; a <= nr + 1; ++a) L.edgeLine[a] = PS[(NZ - 1) * ldPS + (NFI - a - 1)];
    {
        double* const field = L.field.data();
        double* const source = L.source.data();
        double* const frozen = L.frozen.data();
        const long* const D = L.diagonals.offset.data();
        for (int b = 1; b <= nc; ++b) {
            const int j = NZ - b;
            const double* const column = PS + (j - 1) * ldPS + (NFI - 1);
            const double* const term = R + (j - 1) * ldR + (NFI - 1);
            const double* const pressure = P + (j - 1) * ldP + (IFK - 1);
            field[D[b] + b - 1] = column[0];
            for (int a = 1; a <= nr; ++a) {
                const long i = D[a + b] + b - 1;
                field[i] = column[-a];
                const double t = term[-a];
                const bool still = pressure[-a] == 0.0;
                source[i] = still ? nan : t;
                nanTerm |= !still & (t != t);
            }
            field[D[nr + 1 + b] + b - 1] = column[-(nr + 1)];
        }
        // the frozen field only where the free term cannot tell the frozen
        // nodes (a NaN of its own)
        for (int b = 1; b <= nc && nanTerm; ++b) {
            const double* const pressure = P + (NZ - b - 1) * ldP + (IFK - 1);
            for (int a = 1; a <= nr; ++a) frozen[D[a + b] + b - 1] = pressure[-a] == 0.0 ? frozenBits : 0.0;
        }
    }
    loadRows(L, p.IFK, p.DI, p.EI, p.F1I, nullptr);
    const double* result = nullptr;
    const SolveStats out = relax(L, L.view(p.omega), path, sweepOf(path, SolveKind::Perturbation, nanTerm ? detail::Clip::Exact : detail::Clip::Max),
                                 &p, p.IMAX, crew, result);
    storeInterior(L, result, PS, ldPS, NZ, NFI);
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

std::vector<Path> compiledPaths() {
#if defined(__x86_64__) || defined(__i386__)
    return {Path::Scalar, Path::Portable, Path::Avx2, Path::Avx512};
#else
    return {Path::Scalar, Path::Portable};
#endif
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
    return detail::bandsAtMost(rows, lines, bandNodes(use));
}

SolveMemory solveMemory(int rows, int lines, int crewBands, std::optional<Path> path) {
    SolveMemory m;
    const Path use = resolve(path);
    if (use == Path::Scalar || rows < 1 || lines < 1) {
        // the scalar loops' copy of the mid-plane line, for as long as a solve
        m.scratch = static_cast<std::size_t>(rows + 2 > 0 ? rows + 2 : 0) * sizeof(double);
        return m;
    }
    m.scratch = detail::layoutBytes(rows, lines, true);
    const int most = detail::bandsAtMost(rows, lines, bandNodes(use));
    const int bands = crewBands < most ? crewBands : most;
    if (bands >= 2) {
        m.bands = detail::bandsBytes(rows, lines, bands, SolveKind::Perturbation);
        m.staticBands = detail::bandsBytes(rows, lines, bands, SolveKind::Static);
        for (int n = 0; n < bands; ++n) {
            const std::size_t one = detail::bandsBytes(rows, lines, bands, SolveKind::Perturbation, n);
            if (one > m.perBand) m.perBand = one;
        }
    }
    return m;
}

void prepare(int rows, int lines, std::optional<Path> path) {
    if (resolve(path) == Path::Scalar || rows < 1 || lines < 1) return;
    Layout& L = detail::scratch();
    if (L.bytes() >= detail::layoutBytes(rows, lines, true)) return;
    L.shape(rows, lines, true);
}

SolveStats solveStatic(const StaticProblem& p, std::optional<Path> path, Crew* crew) {
    const Path use = resolve(path);
    // the wavefront needs an interior
    if (use == Path::Scalar || p.IFK - p.IFP - 1 < 1 || p.NZ - 1 < 1) return detail::staticScalar(p);
    return staticWavefront(p, use, crew);
}

SolveStats solvePerturbation(const PerturbationProblem& p, std::optional<Path> path, Crew* crew) {
    const Path use = resolve(path);
    if (use == Path::Scalar || p.NFI - 2 < 1 || p.NZ - 1 < 1) return detail::perturbationScalar(p);
    return perturbationWavefront(p, use, crew);
}

}  // namespace talwen::pressure::relaxation
