#include "analysis/wedge_solves.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <numeric>

#include "film/film.hpp"
#include "pressure/crew.hpp"
#include "pressure/relaxation.hpp"

namespace talwen::analysis {

// The scratch arrays of the solutions one thread makes.
struct WedgeSolves::Scratch {
    explicit Scratch(const GridLayout& g)
        : PS(g.mostLines, g.axialLines), R(g.mostLines, g.axialLines),
          POM1(g.mostLines) {}
    Array2 PS, R;
    Array1 POM1;
};

namespace {

// The lowest index of a task that stopped: tasks after it need not run, as
// their results are never used.
class FirstStop {
public:
    bool before(std::size_t index) const { return first_.load(std::memory_order_relaxed) < index; }
    void record(std::size_t index) {
        std::size_t current = first_.load(std::memory_order_relaxed);
        while (index < current && !first_.compare_exchange_weak(current, index, std::memory_order_relaxed)) {
        }
    }

private:
    std::atomic<std::size_t> first_{std::numeric_limits<std::size_t>::max()};
};

// No more threads than there are solutions to make at once.
unsigned usefulThreads(int wedges) { return static_cast<unsigned>(std::max(wedges, 1) * coefficients::kMotions); }

// Crews stay while they take at most kCrewGain times the time per node
// update of the solutions made alone (a crew has two threads at least), as
// judged over kCrewRounds rounds at least: one round is a noisy measure.
constexpr double kCrewGain = 1.0;
constexpr int kCrewRounds = 2;

// Threads for tasks of the given weights, `threads` in all: one each, then
// each spare thread to the task with the most weight per thread that can take
// one more (up to `most`); tasks below `worth` get none.
std::vector<unsigned> crewSizes(const std::vector<long long>& weight, const std::vector<int>& most, unsigned threads,
                                long long worth) {
    std::vector<unsigned> size(weight.size(), 1);
    for (unsigned spare = threads > weight.size() ? threads - static_cast<unsigned>(weight.size()) : 0; spare > 0;
         --spare) {
        std::size_t best = weight.size();
        for (std::size_t n = 0; n < weight.size(); ++n) {
            if (weight[n] < worth || size[n] >= static_cast<unsigned>(most[n])) continue;
            // weight / size, compared without division
            if (best == weight.size() || weight[n] * size[best] > weight[best] * size[n]) best = n;
        }
        if (best == weight.size()) break;
        ++size[best];
    }
    return size;
}

// Copies the rows IFP .. IFK of every axial line.
void copyRows(const Array2& from, Array2& to, const Wedge& w) {
    for (int j = 1; j <= from.cols(); ++j)
        for (int k = w.IFP; k <= w.IFK; ++k) to(k, j) = from(k, j);
}

}  // namespace

WedgeSolves::WedgeSolves(const Derived& d, WorkArrays& wa, const ExecutionContext& exec)
    : d_(d), wa_(wa), worthUpdates_(exec.worthUpdates), pool_(exec, usefulThreads(d.geometry.wedgeCount)) {
    const int NZ = d.grid.axialLines;
    lim_ = pressure::SolverLimits{d.geometry.lengthRatio, d.limits.sweepLimit, d.limits.tolerance, NZ, exec.solverPath};
    DZ_ = d.geometry.lengthRatio / (NZ - 1);
    const int LKL = d.geometry.wedgeCount;
    for (int NKL = 1; NKL <= LKL; ++NKL) wedges_.push_back(wedge(d, NKL));
    scratch_.push_back(std::make_unique<Scratch>(d.grid));
    static_.resize(static_cast<std::size_t>(LKL));
    perturbed_.resize(static_cast<std::size_t>(LKL));
    staticUpdates_.assign(static_cast<std::size_t>(LKL), 0);
    lastUpdates_.assign(static_cast<std::size_t>(LKL), 0);
}

WedgeSolves::~WedgeSolves() = default;

void WedgeSolves::startThreadsWhenWorth() {
    // The work so far, and before any: a first solve from a cleared field
    // takes at least about as many sweeps as the wedges have lines.
    long long done = 0;
    long long firstSolve = 0;
    for (const long long u : staticUpdates_) done += u;
    for (const Wedge& w : wedges_) firstSolve += firstSolveUpdates(w);
    // Every thread takes the relaxation layout of the largest wedge at once,
    // as the calling thread: what the calculation holds is then what its
    // memory estimate counts, however the solutions fall to the threads.
    int mostRows = 0;
    for (const Wedge& w : wedges_) mostRows = std::max(mostRows, w.NFI - 2);
    const auto takeLayout = [rows = mostRows, lines = lim_.NZ - 1, path = lim_.path] {
        pressure::relaxation::prepare(rows, lines, path);
    };
    if (!pool_.startWhenWorth(std::max(done, firstSolve), takeLayout)) return;
    takeLayout();
    while (scratch_.size() < pool_.threads()) scratch_.push_back(std::make_unique<Scratch>(d_.grid));
    // Wedges solved side by side each sweep a pressure array of their own:
    // neighbouring wedges' rows share cache lines in the global array.
    if (wedgeP_.empty()) wedgeP_.assign(wedges_.size(), Array2(d_.grid.totalLines, d_.grid.axialLines));
}

// A first solve from a cleared field takes at least about as many sweeps as
// the wedges have lines.
long long WedgeSolves::firstSolveUpdates(const Wedge& w) const {
    return static_cast<long long>(w.NFI - 2) * (lim_.NZ - 1) * d_.grid.mostLines;
}

std::vector<std::size_t> WedgeSolves::dearestFirst(std::size_t perWedge) const {
    std::vector<std::size_t> order(wedges_.size() * perWedge);
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (pool_.threads() == 1) return order;  // in order: a stop ends the work early
    // The static node updates so far (the grid before the first evaluation)
    // tell which wedges take longest.
    std::vector<long long> weight(wedges_.size());
    for (std::size_t n = 0; n < wedges_.size(); ++n) {
        weight[n] = staticUpdates_[n] > 0 ? staticUpdates_[n]
                                          : static_cast<long long>(wedges_[n].NFI) * lim_.NZ;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return weight[a / perWedge] > weight[b / perWedge];
    });
    return order;
}

// The solutions, `perWedge` per wedge, dearest first; when there are more
// threads than solutions, the spare ones join the dearest as crews
// (pressure/crew.hpp). A solution worth a crew makes worthUpdates_ node
// updates at least (judged by its wedge's last static solution).
// `updates(t)`: the node updates solution t made.
//
// A crew pays only while its threads run side by side: on a machine busy
// with other work its bands wait for each other. So the crews stop for the
// rest of the calculation once, over kCrewRounds rounds or more that had both,
// they took more time per node update than the solutions made alone.
template <class Solve, class Updates>
void WedgeSolves::runWithCrews(std::size_t perWedge, const Solve& solve, const Updates& updates) {
    const std::vector<std::size_t> order = dearestFirst(perWedge);
    const std::size_t tasks = order.size();
    std::vector<long long> weight(tasks);
    std::vector<int> most(tasks);
    for (std::size_t t = 0; t < tasks; ++t) {
        const std::size_t n = t / perWedge;
        weight[t] = lastUpdates_[n] > 0 ? lastUpdates_[n] : firstSolveUpdates(wedges_[n]);
        most[t] = pressure::relaxation::crewLimit(wedges_[n].NFI - 2, lim_.NZ - 1, lim_.path);
    }
    const std::vector<unsigned> size =
        crewsPay_ ? crewSizes(weight, most, pool_.threads(), worthUpdates_) : std::vector<unsigned>(tasks, 1);
    std::vector<std::unique_ptr<pressure::Crew>> crews(tasks);
    std::vector<std::size_t> helping;  // the solution each helper joins
    for (std::size_t t = 0; t < tasks; ++t) {
        if (size[t] < 2) continue;
        crews[t] = std::make_unique<pressure::Crew>(size[t]);
        helping.insert(helping.end(), size[t] - 1, t);
    }
    use_.threads = std::max(use_.threads, static_cast<unsigned>(std::min<std::size_t>(pool_.threads(), tasks + helping.size())));
    for (std::size_t t = 0; t < tasks; ++t) use_.largestCrew = std::max(use_.largestCrew, size[t]);
    // the solutions first: a helper's solution is handed out before it
    std::vector<double> seconds(tasks, 0.0);
    pool_.run(tasks + helping.size(), [&](std::size_t i, unsigned worker) {
        if (i < tasks) {
            const std::size_t t = order[i];
            pressure::Crew* crew = crews[t].get();
            const pressure::CrewLeader leader(crew);
            const auto start = std::chrono::steady_clock::now();
            solve(t, worker, crew);
            seconds[t] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } else {
            crews[helping[i - tasks]]->help();
        }
    });
    if (helping.empty()) return;
    bool both[2] = {false, false};  // a crew, a solution alone in this round
    for (std::size_t t = 0; t < tasks; ++t) {
        const bool inCrew = crews[t] != nullptr;
        both[inCrew ? 0 : 1] = true;
        crewRecord_.seconds[inCrew ? 0 : 1] += seconds[t];
        crewRecord_.updates[inCrew ? 0 : 1] += updates(t);
    }
    if (!both[0] || !both[1]) return;
    ++crewRecord_.rounds;
    const auto perUpdate = [&](int k) {
        return crewRecord_.seconds[k] / static_cast<double>(std::max(crewRecord_.updates[k], 1LL));
    };
    const double perUpdateTogether = perUpdate(0), perUpdateAlone = perUpdate(1);
    if (crewRecord_.rounds >= kCrewRounds && perUpdateTogether > kCrewGain * perUpdateAlone) {
        crewsPay_ = false;
        use_.crewsStopped = true;
    }
}

const std::vector<StaticWedge>& WedgeSolves::evaluate(double EPS, double GAM, bool firstEvaluation) {
    const int NZ = lim_.NZ;
    const double PZ = d_.supply.pressure;
    const double HGR = d_.supply.filmFloor;
    const pressure::NodeCoefficients coef{wa_.DI, wa_.EI, wa_.F1I, wa_.WI};
    FirstStop stop;

    const auto solve = [&](std::size_t n, unsigned worker, pressure::Crew* crew) {
        StaticWedge& r = static_[n];
        r = StaticWedge{};
        if (stop.before(n)) return;
        const Wedge& w = wedges_[n];
        const auto K = static_cast<std::size_t>(w.NKL);
        for (int j = 1; j <= NZ - 1; ++j) {
            wa_.P(w.IFP, j) = PZ;
            wa_.P(w.IFK, j) = PZ;
        }
        film::SZCZEL(EPS, GAM, d_.geometry.boreX[K], d_.geometry.boreY[K], w, wa_.H, wa_.DHQ);
        for (int k = w.IFP; k <= w.IFK; ++k) {
            if (wa_.H(k) < HGR) {
                if (firstEvaluation) {
                    r.outcome.status = Status::StartInsideBush;
                    r.outcome.wedge = w.NKL;
                    r.outcome.line = k;
                    stop.record(n);
                    return;
                }
                wa_.H(k) = HGR;
                r.floorReached = true;
                r.events.emit(FilmFloorReached{w.NKL, k});
            }
        }
        Scratch& s = *scratch_[worker];
        Array2& P = wedgeP_.empty() ? wa_.P : wedgeP_[n];
        if (&P != &wa_.P) copyRows(wa_.P, P, w);
        r.outcome = pressure::NOSREY(wa_.H, wa_.DHQ, coef, s.POM1, w, DZ_, lim_, P, r.WXL, r.WYL, r.events,
                                     &r.nodeUpdates, crew);
        if (&P != &wa_.P) copyRows(P, wa_.P, w);
        if (!r.outcome.completed()) stop.record(n);
    };

    startThreadsWhenWorth();
    runWithCrews(1, solve, [&](std::size_t n) { return static_[n].nodeUpdates; });
    for (std::size_t n = 0; n < static_.size(); ++n) {
        staticUpdates_[n] += static_[n].nodeUpdates;
        lastUpdates_[n] = static_[n].nodeUpdates;
    }
    return static_;
}

const std::vector<PerturbedWedge>& WedgeSolves::perturb() {
    struct Motion {
        Outcome outcome;
        double forceX = 0, forceY = 0;
        long long nodeUpdates = 0;
    };
    constexpr auto kMotions = static_cast<std::size_t>(coefficients::kMotions);
    std::vector<Motion> motions(wedges_.size() * kMotions);
    const pressure::NodeCoefficients coef{wa_.DI, wa_.EI, wa_.F1I, wa_.WI};
    FirstStop stop;

    // Task i: motion i % 4 of wedge i / 4, the order of the serial solution.
    const auto solve = [&](std::size_t i, unsigned worker, pressure::Crew* crew) {
        if (stop.before(i)) return;
        const Wedge& w = wedges_[i / kMotions];
        const int motion = static_cast<int>(i % kMotions);
        Scratch& s = *scratch_[worker];
        Motion& m = motions[i];
        coefficients::perturbationSource(motion, wa_.P, wa_.H, wa_.DHQ, coef, w, DZ_, lim_.NZ, s.R);
        m.outcome = coefficients::perturbedForce(wa_.P, coef, s.R, w, DZ_, lim_, s.PS, s.POM1, m.forceX,
                                                 m.forceY, &m.nodeUpdates, crew);
        if (!m.outcome.completed()) stop.record(i);
    };

    startThreadsWhenWorth();
    runWithCrews(kMotions, solve, [&](std::size_t i) { return motions[i].nodeUpdates; });

    for (std::size_t n = 0; n < wedges_.size(); ++n) {
        PerturbedWedge& p = perturbed_[n];
        p = PerturbedWedge{};
        for (std::size_t k = 0; k < kMotions; ++k) {
            const Motion& m = motions[n * kMotions + k];
            p.nodeUpdates += m.nodeUpdates;
            if (!m.outcome.completed()) {
                p.outcome = m.outcome;
                break;
            }
            coefficients::storeMotion(p.coefficients, static_cast<int>(k), m.forceX, m.forceY);
        }
    }
    return perturbed_;
}

}  // namespace talwen::analysis
