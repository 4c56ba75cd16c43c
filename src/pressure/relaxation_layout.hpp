// The wedge of a wavefront solve in the diagonal layout (see
// relaxation_wavefront.hpp and docs/solver.md), with its row coefficients;
// reused by the solves of one thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <optional>
#include <variant>
#include <vector>

#include "pressure/crew.hpp"
#include "pressure/relaxation.hpp"
#include "pressure/relaxation_wavefront.hpp"

namespace talwen::pressure::relaxation::detail {

// Storage on cache lines of its own.
template <class T>
struct LineAligned {
    using value_type = T;
    static constexpr std::size_t kLine = 64;
    LineAligned() = default;
    template <class U>
    LineAligned(const LineAligned<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{kLine})); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t{kLine}); }
    bool operator==(const LineAligned&) const { return true; }
};

using Field = std::vector<double, LineAligned<double>>;

// Holds exactly n elements (zeros where it grew), without giving back memory
// when it holds more: what a vector allocates is what its shape asks for.
template <class Vector>
void fit(Vector& v, std::size_t n) {
    if (v.capacity() < n) {
        Vector exact(n);
        v.swap(exact);
    } else {
        v.resize(n);
    }
}

template <class Vector>
std::size_t allocated(const Vector& v) {
    return v.capacity() * sizeof(typename Vector::value_type);
}

// Where the nodes of rows 0 .. nr + 1 and lines 1 .. nc lie in a field stored
// by diagonals d = 0 .. nr + nc + 1: of each diagonal the lines its nodes
// reach and the line after (row 0), in whole cache lines. A field takes
// (nr + nc + 2) (min(nr, nc) + 3 + 14) doubles at most.
struct Diagonals {
    std::vector<long> offset;  // of line 1 of diagonal d (its first cache line may start later)
    std::size_t size = 0;      // doubles of a field

    void shape(int nr, int nc) {
        fit(offset, static_cast<std::size_t>(nr + nc + 2));
        size = walk(nr, nc, [&](int d, long at) { offset[static_cast<std::size_t>(d)] = at; });
    }
    // The doubles of a field of nr rows and nc lines, without shaping one.
    static std::size_t doubles(int nr, int nc) {
        return walk(nr, nc, [](int, long) {});
    }
    // Calls place(d, offset of diagonal d) for d = 0 .. nr + nc + 1; the
    // doubles of the field.
    template <class Place>
    static std::size_t walk(int nr, int nc, Place place) {
        long total = 0;
        for (int d = 0; d <= nr + nc + 1; ++d) {
            // lines 1 + lo .. 1 + hi: rows d - 1 - lo down to d - 1 - hi
            const int lo = d - nr - 2 > 0 ? d - nr - 2 : 0;
            const int hi = d < nc - 1 ? d : nc - 1;
            const long first = lo / kLineDoubles, last = hi / kLineDoubles;
            place(d, total - first * kLineDoubles);
            total += (last - first + 1) * kLineDoubles;
        }
        return static_cast<std::size_t>(total);
    }
    // node (a, b), b >= 1
    std::size_t index(int a, int b) const { return static_cast<std::size_t>(offset[static_cast<std::size_t>(a + b)] + b - 1); }
};

// The doubles of diagonals 0 .. nc of a field, which a staged sweep keeps
// a copy of (none for a wedge wider than any path stages).
inline constexpr int kStagedLinesAtMost = 64;
inline std::size_t headDoubles(int nr, int nc) {
    if (nc > kStagedLinesAtMost || nr < nc + 2) return 0;
    std::size_t n = 0;
    Diagonals::walk(nr, nc, [&](int d, long at) {
        if (d == nc + 1) n = static_cast<std::size_t>(at);
    });
    return n;
}

// The doubles of one copy of a coefficient for a wedge of nr rows: rows -7 ..
// nr + 7 (the lanes of a diagonal's first and last vectors reach that far),
// reversed, and 8 places of shift.
inline long coefficientCopy(int nr) { return (nr + 24 + 7) / 8 * 8; }

struct Layout {
    Diagonals diagonals;
    Field field, source, frozen;
    Field headBackup;  // staged sweeps: diagonals 2 .. nc (see Stage)
    // kCoefficients coefficients, 8 copies each (see coefficientsOf)
    Field coefficients;
    long copy = 0;
    int origin = 0;
    std::vector<double> edgeLine;  // line 0 of rows 0 .. nr + 1
    std::vector<double> midPlane;  // line nc before the sweep, by row
    // A band of rows that one thread of a crew sweeps (see crew.hpp), in a
    // diagonal layout of its own: local row a is row first + a of the wedge
    // (0 and rows + 1 being copies of the neighbours' rows, or the edge rows).
    struct Band {
        int first = 0, rows = 0;
        Diagonals diagonals;
        std::vector<Field> fields;  // sweep s writes fields[s % fields.size()]
        Field source, frozen;       // perturbation only
        // the band's first and last rows of each field for the neighbours
        Field haloTop, haloBottom;
        std::size_t haloWidth = 0;
        std::vector<double> before;  // the mid-plane test's copy
        std::size_t index(int a, int b) const { return diagonals.index(a, b); }
    };
    std::vector<Band> bands;
    int nr = 0, nc = 0;

    void shape(int rows, int lines, bool perturbation) {
        nr = rows;
        nc = lines;
        diagonals.shape(nr, nc);
        fit(field, diagonals.size);
        fit(headBackup, headDoubles(nr, nc));
        if (perturbation) {
            fit(source, diagonals.size);
            fit(frozen, diagonals.size);
        }
        copy = coefficientCopy(nr);
        origin = nr + 8;
        fit(coefficients, static_cast<std::size_t>(kCoefficients * 8 * copy));
        fit(edgeLine, static_cast<std::size_t>(nr + 2));
        fit(midPlane, static_cast<std::size_t>(nr + 2));
    }
    // Row a's coefficients (row 1 .. nr; the others zero) into the copies:
    // copy 0 from `of`, copy s being copy 0 moved s places on.
    template <class Coefficient>
    void loadCoefficients(Coefficient of) {
        for (int k = 0; k < kCoefficients; ++k) {
            double* const c0 = coefficients.data() + static_cast<long>(k * 8) * copy;
            for (long y = 0; y < copy; ++y) {
                const long a = origin - y;
                c0[y] = a >= 1 && a <= nr ? of(k, static_cast<int>(a)) : 0.0;
            }
            for (int s = 1; s < 8; ++s) {
                double* const c = c0 + static_cast<long>(s) * copy;
                std::fill(c, c + s, 0.0);
                std::copy(c0, c0 + (copy - s), c + s);
            }
        }
    }
    std::size_t index(int a, int b) const { return diagonals.index(a, b); }
    double& at(Field& v, int a, int b) { return v[index(a, b)]; }
    Wavefront view(double omega) {
        Wavefront f;
        f.rows = nr;
        f.lines = nc;
        f.diagonal = diagonals.offset.data();
        f.field = field.data();
        f.old = field.data();
        f.edgeLine = edgeLine.data();
        f.coefficients = coefficients.data();
        f.coefficientCopy = copy;
        f.coefficientOrigin = origin;
        f.source = source.data();
        f.frozen = frozen.data();
        f.headBackup = headBackup.data();
        f.omega = omega;
        return f;
    }
    // What the layout holds now, bands included.
    std::size_t bytes() const {
        std::size_t n = allocated(diagonals.offset) + allocated(field) + allocated(headBackup) + allocated(source) +
                        allocated(frozen) + allocated(coefficients) + allocated(edgeLine) + allocated(midPlane);
        for (const Band& B : bands) n += bandBytes(B);
        return n;
    }
    static std::size_t bandBytes(const Band& B) {
        std::size_t n = allocated(B.diagonals.offset) + allocated(B.source) + allocated(B.frozen) +
                        allocated(B.haloTop) + allocated(B.haloBottom) + allocated(B.before);
        for (const Field& f : B.fields) n += allocated(f);
        return n;
    }
};

// One sweep of a path, for a solve of either kind.
struct Sweep {
    void (*staticSweep)(const Wavefront&, Clip, Stage) = nullptr;
    void (*perturbationSweep)(const Wavefront&, Clip, Stage) = nullptr;
    Clip clip = Clip::Max;
    int stagedLines = 0;  // the widest wedge the path sweeps in stages
    void operator()(const Wavefront& f, Stage stage = Stage::Whole) const {
        if (staticSweep) staticSweep(f, clip, stage);
        else perturbationSweep(f, clip, stage);
    }
};

// The mid-plane line of a field: row a's node on it.
struct MidPlaneLine {
    const double* field;
    const Diagonals* diagonals;
    int nc;
    double operator[](int a) const { return field[diagonals->index(a, nc)]; }
};

// The layout of this thread.
Layout& scratch();

// Rows a band is cut in: bands hold whole units of rows.
inline constexpr int kBandUnit = 4;

// The most bands a wedge of nr rows and nc lines can be cut into: two units
// of rows and `leastNodes` nodes each at least.
inline int bandsAtMost(int nr, int nc, int leastNodes) {
    const int units = (nr + kBandUnit - 1) / kBandUnit;
    const long byNodes = static_cast<long>(nr) * nc / leastNodes;
    const long most = units / 2 < byNodes ? units / 2 : byNodes;
    return most > 1 ? static_cast<int>(most) : 1;
}

// The problem a relaxation solves: a static pressure or its perturbation.
using Problem = std::variant<const StaticProblem*, const PerturbationProblem*>;

inline SolveKind kindOf(const Problem& problem) {
    return std::holds_alternative<const StaticProblem*>(problem) ? SolveKind::Static : SolveKind::Perturbation;
}

// Sweeps L.field with `crew` (see crew.hpp), a band of rows for the leader
// and each helper that is there, until the mid-plane settles, a stop, or the
// sweep counter reaches IMAX; `result` is the field of the last sweep.
SolveStats relaxTogether(Layout& L, const Wavefront& f, Sweep sweep, Problem problem, int leastNodes, int IMAX,
                         Crew& crew, const double*& result);

// The mid-plane test of `problem` on rows first .. last: row a's value was
// before[a] and is after[a].
bool settled(Problem problem, int first, int last, const double* before, const MidPlaneLine& after);

// Bytes of the bands of a crew of `count` on a wedge of nr rows and nc lines
// (of band `only` alone when it is 0 or more), as relaxTogether cuts them:
// computed from the sizes, nothing allocated. A crew's bands live for its
// solve only.
std::size_t bandsBytes(int nr, int nc, int count, SolveKind kind, int only = -1);
// The same by cutting real bands and asking what they hold (for the tests).
std::size_t cutBandsBytes(int nr, int nc, int count, SolveKind kind, int only = -1);

// Bytes a layout shaped for a wedge of nr rows and nc lines holds (for a
// perturbation: its free term and frozen nodes too), computed from the sizes.
std::size_t layoutBytes(int nr, int nc, bool perturbation);

}  // namespace talwen::pressure::relaxation::detail
