// The wedge of a wavefront solve in the diagonal layout (see
// relaxation_wavefront.hpp), with its row coefficients; reused by the solves
// of one thread.
#pragma once

#include <cstddef>
#include <new>
#include <optional>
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

struct Layout {
    // Row 1 of every diagonal starts a cache line, so that the groups of
    // rows (of 2, 4 or 8) never share a line with a neighbouring group.
    static constexpr int kShift = 7;
    Field field, source, frozen;
    std::vector<double> negDI, EI, F1I, WI;
    std::vector<double> midPlane;  // line 1 before the sweep, by row a
    // A band of rows that one thread of a crew sweeps (see crew.hpp), in a
    // diagonal layout of its own: local row a is row first + a of the wedge
    // (0 and rows + 1 being copies of the neighbours' rows, or the edge rows).
    struct Band {
        int first = 0, rows = 0;
        long stride = 0;
        std::vector<Field> fields;  // sweep s writes fields[s % fields.size()]
        Field source, frozen;       // perturbation only
        // the band's first and last rows of each field for the neighbours
        Field haloTop, haloBottom;
        std::size_t haloWidth = 0;
        std::size_t index(int a, int b) const {
            return static_cast<std::size_t>((a + b) * stride + a + kShift);
        }
    };
    std::vector<Band> bands;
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
        stride = (nr + kMaxLanes + 2 + 7) / 8 * 8;
        const std::size_t size = static_cast<std::size_t>(nr + nc + 2 * kMaxLanes + 3) *
                                     static_cast<std::size_t>(stride) + kShift;
        if (field.size() < size) field.resize(size, 0.0);
        negDI.assign(rowsPadded, 0.0);
        EI.assign(rowsPadded, 0.0);
        F1I.assign(rowsPadded, 0.0);
        WI.assign(rowsPadded, 0.0);
        midPlane.assign(static_cast<std::size_t>(nr + 2), 0.0);
    }
    std::size_t index(int a, int b) const { return static_cast<std::size_t>((a + b) * stride + a + kShift); }
    double& at(Field& v, int a, int b) { return v[index(a, b)]; }
    Wavefront view(double omega) {
        Wavefront f;
        f.rows = nr;
        f.lines = nc;
        f.field = field.data() + kShift;
        f.old = field.data() + kShift;
        f.stride = stride;
        f.negDI = negDI.data();
        f.EI = EI.data();
        f.F1I = F1I.data();
        f.WI = WI.data();
        f.source = source.data() + kShift;
        f.frozen = frozen.data() + kShift;
        f.omega = omega;
        return f;
    }
};

using Sweep = void (*)(const Wavefront&);

// Whether the mid-plane line has settled in a sweep on rows `last` down to
// `first`: row a's value was before[a] and is after[a * step]. (The static
// test takes the edge rows 0 and nr + 1 too, the perturbation test not.)
using Settled = bool (*)(const void* problem, int first, int last, const double* before, const double* after,
                         long step);

// The layout of this thread.
Layout& scratch();

// The most bands a wedge of nr rows and nc lines can be cut into (groups of
// `groupRows`): two groups and kBandNodes nodes each at least.
inline int bandsAtMost(int nr, int nc, int groupRows) {
    const int groups = (nr + groupRows - 1) / groupRows;
    const long byNodes = static_cast<long>(nr) * nc / bandNodes();
    const long most = groups / 2 < byNodes ? groups / 2 : byNodes;
    return most > 1 ? static_cast<int>(most) : 1;
}

// Sweeps L.field with `crew` (see crew.hpp), a band of rows for the leader
// and each helper that is there (rows of four groups at least), until the
// mid-plane settles, a stop, or the sweep counter reaches IMAX; `result` is
// the field of the last sweep.
Outcome relaxTogether(Layout& L, const Wavefront& f, Sweep sweep, int groupRows, bool perturbation, Settled settled,
                      const void* problem, int IMAX, Crew& crew, const double*& result);

}  // namespace talwen::pressure::relaxation::detail
