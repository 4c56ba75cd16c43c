// The pressure solutions of one operating point, wedge by wedge: the static
// solution of every wedge in a film-force evaluation, and the four perturbed
// solutions of every wedge for the coefficients. The solutions of different
// wedges (and of different motions) are independent: with more than one
// thread they run at the same time, each on scratch arrays of its own, the
// dearest first. The threads start only once the static solutions have made
// (or are bound to make) ExecutionContext::worthUpdates node updates. Each wedge keeps its own results and events; the caller
// adds them up and replays the events in wedge order, so the sums and the
// text come out the same for every thread count.
#pragma once

#include <memory>
#include <vector>

#include "analysis/task_pool.hpp"
#include "coefficients/coefficients.hpp"
#include "model/derived.hpp"
#include "model/events.hpp"
#include "model/outcome.hpp"
#include "model/work_arrays.hpp"
#include "pressure/reynolds.hpp"

namespace talwen::analysis {

// What the static solution of one wedge gave in a film-force evaluation.
struct StaticWedge {
    Outcome outcome;           // Completed, StartInsideBush or StaticSolverLimit
    double WXL = 0, WYL = 0;   // film force of the wedge
    bool floorReached = false; // the film fell below HGR on one of its lines
    long long nodeUpdates = 0;
    EventLog events;           // what it reported, in order
};

// What the perturbed solutions of one wedge gave: its coefficients, or the
// first motion that did not converge.
struct PerturbedWedge {
    Outcome outcome;
    coefficients::WedgeCoefficients coefficients;
    long long nodeUpdates = 0;  // up to and including a solution that stopped
};

class WedgeSolves {
public:
    WedgeSolves(const Derived& d, WorkArrays& wa, const ExecutionContext& exec);
    ~WedgeSolves();

    // Film and static pressure of every wedge for the journal at (EPS, GAM),
    // element NKL-1 for wedge NKL. In the first evaluation a film below HGR
    // stops the wedge (StartInsideBush); later it is raised to HGR. Wedges
    // after one that stopped may be left unsolved: only the results up to
    // the first stop are meant to be used.
    //   writes wa.P, wa.H, wa.DHQ and the node coefficients on each wedge's rows
    const std::vector<StaticWedge>& evaluate(double EPS, double GAM, bool firstEvaluation);

    // Stiffness and damping of every wedge about the static solution in wa.
    // Same convention as evaluate() for wedges after one that stopped.
    const std::vector<PerturbedWedge>& perturb();

    // What the solutions so far ran on: the most threads at once, the most
    // threads of one crew (1: none), and whether crews were stopped because
    // they did not pay.
    struct Use {
        unsigned threads = 1;
        unsigned largestCrew = 1;
        bool crewsStopped = false;
    };
    Use use() const { return use_; }

private:
    struct Scratch;
    std::vector<std::size_t> dearestFirst(std::size_t perWedge) const;
    long long firstSolveUpdates(const Wedge& w) const;
    template <class Solve, class Updates>
    void runWithCrews(std::size_t perWedge, const Solve& solve, const Updates& updates);
    void startThreadsWhenWorth();

    const Derived& d_;
    WorkArrays& wa_;
    long long worthUpdates_ = 0;       // node updates a crew's solution makes at least
    SideBySide pool_;                  // one thread until the work pays for more
    pressure::SolverLimits lim_;
    double DZ_ = 0;
    std::vector<Wedge> wedges_;
    std::vector<std::unique_ptr<Scratch>> scratch_;  // one per thread
    std::vector<Array2> wedgeP_;  // each wedge's pressure, when solved side by side
    std::vector<StaticWedge> static_;
    std::vector<PerturbedWedge> perturbed_;
    std::vector<long long> staticUpdates_;  // node updates of each wedge's static solutions so far
    std::vector<long long> lastUpdates_;    // and of its last one
    bool crewsPay_ = true;                  // crews were faster than threads alone so far
    struct {
        double seconds[2] = {0, 0};         // wall time of the solutions in crews, alone
        long long updates[2] = {0, 0};      // and their node updates
        int rounds = 0;                     // rounds that had both
    } crewRecord_;
    Use use_;
};

}  // namespace talwen::analysis
