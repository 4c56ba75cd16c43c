// What the calculation reports while it runs, as data. The numerics emit
// events; the classic run renders them to the console and the iteration log
// (.SLD) in the report's own words, a sweep discards them unformatted, and a
// parallel evaluation records them to replay in order.
#pragma once

#include <variant>
#include <vector>

#include "model/outcome.hpp"

namespace talwen {

// The equilibrium search starts (the heading of the iteration map).
struct IterationMapStarted {};

// One evaluation of the film force during the equilibrium search.
struct IterationRow {
    double eps = 0;      // eccentricity ratio [-] (EPS)
    double gamDeg = 0;   // angle of the journal centre [deg] (GAM)
    double fiDeg = 0;    // direction of the carried load [deg] (FI)
    double forceX = 0;   // film force x [N] (WX)
    double forceY = 0;   // film force y [N] (WY)
    int ISO = 0;         // evaluation number
};

// The film on a line fell below the floor HGR and was raised to it.
struct FilmFloorReached {
    int wedge = 0;
    int line = 0;  // global circumferential line
};

// The static solver met its sweep limit in attempt IOMEG (0 .. 3); after
// attempts 0 .. 2 it starts again with a smaller relaxation factor.
struct SweepLimitReached {
    int wedge = 0;
    int IOMEG = 0;
};

// The calculation stops here (start inside the bush, no equilibrium, a
// pressure solution that does not converge).
struct Stopped {
    Outcome outcome;
};

// The linear system of the forced orbit has no solution; the orbit
// amplitudes stay zero.
struct SingularSystemMet {};

// The operating point and its dynamics are complete.
struct CalculationCompleted {};

using Event = std::variant<IterationMapStarted, IterationRow, FilmFloorReached, SweepLimitReached, Stopped,
                           SingularSystemMet, CalculationCompleted>;

class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void emit(const Event& e) = 0;
};

// Discards every event.
class NullEvents final : public EventSink {
public:
    void emit(const Event&) override {}
};

// Keeps the events in order, to be looked at or replayed into another sink.
class EventLog final : public EventSink {
public:
    void emit(const Event& e) override { events.push_back(e); }
    void replay(EventSink& to) const {
        for (const Event& e : events) to.emit(e);
    }
    std::vector<Event> events;
};

}  // namespace talwen
