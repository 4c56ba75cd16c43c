#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <thread>
#include <memory>
#include <vector>

#include "model/cancel.hpp"
#include "pressure/crew.hpp"
#include "pressure/relaxation_layout.hpp"

namespace talwen::pressure {

void Crew::help() {
    unsigned long long joined = 0;
    std::unique_lock lock(mutex_);
    present_.fetch_add(1);
    for (;;) {
        changed_.wait(lock, [&] { return finished_ || (open_ && opened_ != joined); });
        if (finished_) break;
        Solve* solve = open_;
        joined = opened_;
        ++working_;
        lock.unlock();
        solve->work();
        lock.lock();
        --working_;
        changed_.notify_all();
    }
    present_.fetch_sub(1);
}

void Crew::finish() {
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

void Crew::open(Solve& solve) {
    {
        const std::lock_guard lock(mutex_);
        open_ = &solve;
        ++opened_;
    }
    changed_.notify_all();
}

void Crew::close() {
    std::unique_lock lock(mutex_);
    open_ = nullptr;
    changed_.wait(lock, [&] { return working_ == 0; });
}

namespace relaxation {
namespace {
std::atomic<int> leastBandNodes{0};  // 0: by path
}  // namespace

int bandNodes() { return leastBandNodes.load(std::memory_order_relaxed); }
int bandNodes(Path path) {
    const int set = bandNodes();
    if (set > 0) return set;
    switch (path) {
        case Path::Avx512: return 16000;
        case Path::Avx2: return 12000;
        default: return 8000;
    }
}
void setBandNodes(int nodes) { leastBandNodes.store(nodes > 0 ? nodes : 0, std::memory_order_relaxed); }

}  // namespace relaxation

namespace relaxation::detail {
namespace {

// A value one thread sets and others wait for. A waiter spins for kBusy,
// then yields its processor (to the thread it waits for, when the machine
// has more threads than processors) until kSpin, as most waits between bands
// end by then and a sleeping thread is slow to wake, then sleeps; only a
// set() that finds a sleeper calls the system to wake it.
constexpr std::chrono::microseconds kSpin{50};
constexpr std::chrono::microseconds kBusy{2};

template <class T>
struct alignas(64) Signal {
    std::atomic<T> value;
    std::atomic<int> sleepers{0};

    explicit Signal(T v = T{}) : value(v) {}
    void set(T v) {
        value.store(v);  // sequentially consistent with the sleepers' count
        if (sleepers.load() > 0) value.notify_all();
    }
    // Until ready(value); false once givenUp(): whoever makes that true sets
    // this signal afterwards.
    template <class Ready, class GivenUp>
    bool waitUntil(Ready ready, GivenUp givenUp) {
        std::chrono::steady_clock::time_point start{};
        for (unsigned spins = 0;; ++spins) {
            const T v = value.load();
            if (ready(v)) return !givenUp();
            if (givenUp()) return false;
            if (spins % 64 == 0) {
                const auto now = std::chrono::steady_clock::now();
                if (spins == 0) {
                    start = now;
                } else if (now - start > kSpin) {
                    sleepers.fetch_add(1);
                    if (value.load() == v) value.wait(v);
                    sleepers.fetch_sub(1);
                    continue;
                } else if (now - start > kBusy) {
                    std::this_thread::yield();
                    continue;
                }
            }
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    }
};

// Progress of a band: sweep * kScale + its groups of rows done in that sweep;
// (s + 1) * kScale once sweep s is done.
constexpr long long kScale = 1LL << 32;
constexpr long long kDone = LLONG_MAX;  // the solve has ended

// Progress `need` or more.
struct AtLeast {
    long long need;
    bool operator()(long long p) const { return p >= need; }
};

// One solve shared by the crew. Sweep s (1, 2, ...) of band b reads the
// band's field s - 1 and writes its field s (field 0 holds the start). Line
// b of its row 0 is the last row of band b - 1 in sweep s, read first by its
// diagonal b + 1; line b of its row rows + 1 is the first row of band b + 1
// in sweep s - 1, read first by its diagonal rows + b. Every few diagonals a
// band hands the lines of its first and last rows that are final to its
// neighbours and waits for, and takes, the lines its next diagonals read of
// theirs; so neighbouring bands sweep at the same time, the lower one some
// diagonals behind. A sweep starts once the sweep that last read its fields
// has been tested.
class BandSolve final : public Crew::Solve {
public:
    BandSolve(Layout& L, const Wavefront& whole, const Sweep& sweep, Problem problem, int IMAX)
        : L_(L), whole_(whole), sweep_(sweep), problem_(problem),
          lastSweep_(IMAX >= 2 ? IMAX - 1 : INT_MAX), bands_(static_cast<int>(L.bands.size())),
          fields_(static_cast<int>(L.bands.front().fields.size())),
          progress_(std::make_unique<Signal<long long>[]>(L.bands.size())),
          settled_(std::make_unique<Flag[]>(L.bands.size() * L.bands.front().fields.size())) {
        // sweep 0, the start, is done
        for (int b = 0; b < bands_; ++b) progress_[b].value.store(kScale);
    }

    void work() override {
        const int band = nextBand_.fetch_add(1);
        if (band >= bands_) return;
        Layout::Band& B = L_.bands[static_cast<std::size_t>(band)];
        // the static test takes the edge rows too, the perturbation test not
        const bool edges = kindOf(problem_) == SolveKind::Static;
        for (int s = 1;; ++s) {
            if (s > lastSweep_ || s > stopAt_.load()) return;
            const auto stopped = [&] { return stopAt_.load(std::memory_order_relaxed) < s; };
            if (!checked_.waitUntil([&](int c) { return c >= s - fields_ + 1; }, stopped)) return;
            Hooks h{this, s, band};
            h.every = std::max(8, (B.rows + L_.nc) / 4);
            Wavefront f = whole_;
            f.rows = B.rows;
            f.diagonal = B.diagonals.offset.data();
            f.old = field(B, s - 1);
            f.field = field(B, s);
            f.edgeLine += B.first;
            f.rowOffset = B.first;
            f.source = B.source.data();
            f.frozen = B.frozen.data();
            f.crew = &h;
            f.hookEvery = h.every;
            f.atDiagonal = atDiagonal;
            sweep_(f);
            if (h.abandoned) return;
            handOn(h, B.rows + L_.nc);
            // the mid-plane test of the band's rows (and of the edge row it
            // holds): the sweep passes if it passes in every band
            const double* old = field(B, s - 1);
            const int top = band == 0 && edges ? 0 : 1;
            const int bottom = band + 1 == bands_ && edges ? B.rows + 1 : B.rows;
            for (int a = top; a <= bottom; ++a) B.before[static_cast<std::size_t>(a)] = old[B.index(a, L_.nc)];
            const bool settled = detail::settled(problem_, top, bottom, B.before.data(),
                                                 MidPlaneLine{field(B, s), &B.diagonals, L_.nc});
            settledBand(band, s).store(settled, std::memory_order_relaxed);
            publish(band, (s + 1) * kScale);
            if (band + 1 < bands_) continue;
            // the bottom band: every band has done and tested sweep s
            for (int b = 0; b + 1 < bands_; ++b)
                progress_[b].waitUntil(AtLeast{(s + 1) * kScale}, [] { return false; });
            bool all = true;
            for (int b = 0; b < bands_; ++b) all = all && settledBand(b, s).load(std::memory_order_relaxed);
            if (all) converged_ = true;
            else if (cancelRequested()) cancelled_ = true;
            const bool last = converged_ || cancelled_ || s == lastSweep_;
            if (last) stopAt_.store(s);
            checked_.set(s);
            if (last) {
                // wake the bands waiting on each other: they find the solve
                // ended
                for (int b = 0; b < bands_; ++b) publish(b, kDone);
                return;
            }
        }
    }

    // Waits until the solve has its last sweep tested; the sweep.
    SolveStats outcome() {
        checked_.waitUntil(
            [&](int c) {
                const int last = stopAt_.load();
                return last != INT_MAX && c >= last;
            },
            [] { return false; });
        SolveStats out;
        out.sweeps = stopAt_.load();
        out.converged = converged_;
        out.cancelled = cancelled_;
        return out;
    }

private:
    struct Hooks {
        BandSolve* solve;
        int s, band;
        bool abandoned = false;
        int every = 8;       // diagonals between calls of the hook
        int gaveTop = 0;     // lines of row 1 handed to band - 1
        int gaveBottom = 0;  // lines of the last row handed to band + 1
        int tookAbove = 0;   // lines of row 0 taken from band - 1
        int tookBelow = 0;   // lines of row rows + 1 taken from band + 1
    };

    std::atomic<bool>& settledBand(int band, int s) {
        return settled_[static_cast<std::size_t>((s % fields_) * bands_ + band)].value;
    }

    double* field(Layout::Band& B, int s) { return B.fields[static_cast<std::size_t>(s % fields_)].data(); }

    // Lines from .. to of row a of band B's field of sweep s into its halo
    // (a row of a neighbour's), whose readers then touch no line of B's
    // fields.
    void giveRow(Layout::Band& B, int s, int a, Field& halo, int from, int to) {
        const double* in = field(B, s);
        double* out = &halo[static_cast<std::size_t>(s % fields_) * B.haloWidth];
        for (int b = from; b <= to; ++b) out[b] = in[B.index(a, b)];
    }
    // Lines from .. to of a neighbour's halo of sweep s into row a of B's
    // field of sweep s.
    void takeRow(const Field& halo, int s, Layout::Band& B, int a, int from, int to) {
        const double* in = &halo[static_cast<std::size_t>(s % fields_) * B.haloWidth];
        double* out = field(B, s);
        for (int b = from; b <= to; ++b) out[B.index(a, b)] = in[b];
    }

    void publish(int band, long long progress) { progress_[band].set(progress); }

    // Diagonals 2 .. done of the band's sweep are swept: the lines of its
    // first and last rows that are final go to the neighbours, and its
    // progress says so.
    void handOn(Hooks& h, int done) {
        Layout::Band& B = L_.bands[static_cast<std::size_t>(h.band)];
        // line b of row a is on diagonal a + b
        const int top = std::min(L_.nc, done - 1), bottom = std::min(L_.nc, done - B.rows);
        if (h.band > 0 && top > h.gaveTop) {
            giveRow(B, h.s, 1, B.haloTop, h.gaveTop + 1, top);
            h.gaveTop = top;
        }
        if (h.band + 1 < bands_ && bottom > h.gaveBottom) {
            giveRow(B, h.s, B.rows, B.haloBottom, h.gaveBottom + 1, bottom);
            h.gaveBottom = bottom;
        }
        publish(h.band, h.s * kScale + done);
    }

    // Before diagonal d of the band's sweep, and every h.every diagonals:
    // hands on what is final, then waits for and takes what diagonals d ..
    // d + every - 1 read of the neighbours' rows: row 0 (the last row of
    // band - 1 in this sweep) and row rows + 1 (the first row of band + 1 in
    // the sweep before). False when the solve ended before this sweep.
    static bool atDiagonal(void* crew, int d) {
        Hooks& h = *static_cast<Hooks*>(crew);
        BandSolve& r = *h.solve;
        const auto stopped = [&] { return r.stopAt_.load(std::memory_order_relaxed) < h.s; };
        if (stopped()) {
            h.abandoned = true;
            return false;
        }
        Layout::Band& B = r.L_.bands[static_cast<std::size_t>(h.band)];
        if (d > 2) r.handOn(h, d - 1);
        const int last = d + h.every - 1;
        const int nc = r.L_.nc;
        // diagonal e reads line e - 1 of row 0 and line e - rows of row rows + 1
        const int above = std::min(nc, last - 1), below = std::min(nc, last - B.rows);
        if (h.band > 0 && above > h.tookAbove) {
            const Layout::Band& A = r.L_.bands[static_cast<std::size_t>(h.band - 1)];
            if (!r.progress_[h.band - 1].waitUntil(AtLeast{h.s * kScale + A.rows + above}, stopped)) {
                h.abandoned = true;
                return false;
            }
            r.takeRow(A.haloBottom, h.s, B, 0, h.tookAbove + 1, above);
            h.tookAbove = above;
        }
        if (h.band + 1 < r.bands_ && below > h.tookBelow) {
            if (!r.progress_[h.band + 1].waitUntil(AtLeast{(h.s - 1) * kScale + 1 + below}, stopped)) {
                h.abandoned = true;
                return false;
            }
            r.takeRow(r.L_.bands[static_cast<std::size_t>(h.band + 1)].haloTop, h.s - 1, B, B.rows + 1,
                      h.tookBelow + 1, below);
            h.tookBelow = below;
        }
        return true;
    }

    Layout& L_;
    const Wavefront whole_;
    const Sweep sweep_;
    const Problem problem_;
    const int lastSweep_;
    const int bands_;
    const int fields_;
    std::unique_ptr<Signal<long long>[]> progress_;  // by band
    struct alignas(64) Flag {
        std::atomic<bool> value{false};
    };
    std::unique_ptr<Flag[]> settled_;  // by field and band: the band's rows passed the test
    std::atomic<int> nextBand_{0};
    Signal<int> checked_{0};           // sweeps 1 .. checked_ are tested
    std::atomic<int> stopAt_{INT_MAX};  // the sweep that ends the solve
    bool converged_ = false, cancelled_ = false;  // written before checked_ reaches stopAt_
};

// Band n of `count` of a wedge of nr rows: its first row (less one) and rows,
// whole units of kBandUnit rows.
void bandRows(int nr, int count, int n, int& first, int& rows) {
    const int units = (nr + kBandUnit - 1) / kBandUnit;
    first = units * n / count * kBandUnit;
    rows = std::min(nr, units * (n + 1) / count * kBandUnit) - first;
}

// A band's storage shaped for its rows: `fields` fields (and for a
// perturbation its free term and frozen nodes) and the halos.
void shapeBand(Layout::Band& B, int nc, int fields, bool perturbation) {
    B.diagonals.shape(B.rows, nc);
    B.haloWidth = static_cast<std::size_t>(nc + 8) / 8 * 8;
    fit(B.haloTop, B.haloWidth * static_cast<std::size_t>(fields));
    fit(B.haloBottom, B.haloWidth * static_cast<std::size_t>(fields));
    B.fields.resize(static_cast<std::size_t>(fields));
    for (Field& f : B.fields) fit(f, B.diagonals.size);
    if (perturbation) {
        fit(B.source, B.diagonals.size);
        fit(B.frozen, B.diagonals.size);
    }
    fit(B.before, static_cast<std::size_t>(B.rows + 2));
}

// A band is at most one sweep ahead of the band below it: a field for the
// sweep of each band, the one before the oldest, and one for the test that
// still reads that.
int fieldsFor(int bands) { return bands + 2; }

// Cuts the wedge of L into `count` bands of whole units of rows, each with
// its fields holding the wedge's field (and for a perturbation its free term
// and frozen nodes).
void cutBands(Layout& L, int count, bool perturbation) {
    const int fields = fieldsFor(count);
    L.bands.resize(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        Layout::Band& B = L.bands[static_cast<std::size_t>(n)];
        bandRows(L.nr, count, n, B.first, B.rows);
        shapeBand(B, L.nc, fields, perturbation);
        const auto copy = [&](Field& to, const Field& from) {
            for (int a = 0; a <= B.rows + 1; ++a)
                for (int b = 1; b <= L.nc; ++b) to[B.index(a, b)] = from[L.index(B.first + a, b)];
        };
        for (Field& f : B.fields) copy(f, L.field);
        // the start's first and last rows, as sweep 0 left them
        for (int b = 1; b <= L.nc; ++b) {
            B.haloTop[static_cast<std::size_t>(b)] = L.field[L.index(B.first + 1, b)];
            B.haloBottom[static_cast<std::size_t>(b)] = L.field[L.index(B.first + B.rows, b)];
        }
        if (perturbation) {
            copy(B.source, L.source);
            copy(B.frozen, L.frozen);
        }
    }
}

}  // namespace

std::size_t bandsBytes(int nr, int nc, int count, SolveKind kind, int only) {
    // what shapeBand() allocates, band by band
    const auto fields = static_cast<std::size_t>(fieldsFor(count));
    const std::size_t haloWidth = static_cast<std::size_t>(nc + 8) / 8 * 8;
    std::size_t n = 0;
    for (int b = 0; b < count; ++b) {
        if (only >= 0 && b != only) continue;
        int first = 0, rows = 0;
        bandRows(nr, count, b, first, rows);
        const std::size_t size = Diagonals::doubles(rows, nc);
        n += static_cast<std::size_t>(rows + nc + 2) * sizeof(long);     // the diagonals
        n += 2 * haloWidth * fields * sizeof(double);                    // the halos
        n += fields * size * sizeof(double);                             // the fields
        if (kind == SolveKind::Perturbation) n += 2 * size * sizeof(double);  // free term, frozen
        n += static_cast<std::size_t>(rows + 2) * sizeof(double);        // the mid-plane copy
    }
    return n;
}

std::size_t cutBandsBytes(int nr, int nc, int count, SolveKind kind, int only) {
    std::size_t n = 0;
    for (int b = 0; b < count; ++b) {
        if (only >= 0 && b != only) continue;
        Layout::Band B;
        bandRows(nr, count, b, B.first, B.rows);
        shapeBand(B, nc, fieldsFor(count), kind == SolveKind::Perturbation);
        n += Layout::bandBytes(B);
    }
    return n;
}

SolveStats relaxTogether(Layout& L, const Wavefront& f, Sweep sweep, Problem problem, int leastNodes, int IMAX,
                         Crew& crew, const double*& result) {
    // a band for the leader and each helper here
    const int bands = std::min(1 + static_cast<int>(crew.helpers()), bandsAtMost(L.nr, L.nc, leastNodes));
    cutBands(L, bands, kindOf(problem) == SolveKind::Perturbation);
    BandSolve solve(L, f, sweep, problem, IMAX);
    crew.open(solve);
    solve.work();
    const SolveStats out = solve.outcome();
    crew.close();
    // the bands' rows of the last sweep back into the wedge's field
    for (const Layout::Band& B : L.bands) {
        const Field& last = B.fields[static_cast<std::size_t>(out.sweeps) % B.fields.size()];
        for (int a = 1; a <= B.rows; ++a)
            for (int b = 1; b <= L.nc; ++b) L.field[L.index(B.first + a, b)] = last[B.index(a, b)];
    }
    // The bands go with the solve: what a thread keeps does not depend on
    // whether it ever led a crew, so the memory of a calculation is known
    // before it starts.
    std::vector<Layout::Band>().swap(L.bands);
    result = L.field.data();
    return out;
}

}  // namespace relaxation::detail
}  // namespace talwen::pressure
