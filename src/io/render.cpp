/*
 * Turns each calculation event into the classic run's text and decides whether it goes to the
 * console, the iteration log or both, then hands it to a TextSink. Renderer is a visitor over the
 * Event variant: each overload returns the text together with the two flags. logIterations decides
 * whether iteration rows and film-floor warnings reach the log. A Stopped event is rendered
 * through stopText, which has text for only four statuses. ClassicRenderer::emit drops empty text,
 * so the other statuses write nothing at all.
 */
#include "io/render.hpp"

#include "io/format.hpp"

namespace talwen::report {

namespace {

// The message with which the classic run stops, to the console and the log.
std::string stopText(const Outcome& o) {
    // The four interrupting statuses get their fixed message. Every other status falls through to
    // the empty string, which emit then skips.
    switch (o.status) {
        case Status::StartInsideBush:
            return format(
                R"~(/, 2X, "OBLICZENIA PRZERWANO-ZLE DOBRANE POCZATKOWE ", "WARTOSCI EPS I GAM", /, 2X, "CZOP WCHODZI W MATERIAL PANWI", /)~");
        case Status::EquilibriumNotFound:
            return format(R"~(/, /, 20X, "OBLICZENIA PRZERWANO ISO>ISOM ", /)~");
        case Status::StaticSolverLimit:
            return format(
                R"~(/, 10X, "IP=IMAX  -  PROCEDURA  SOR  ", /, 5X, "OBLICZENIA PRZERWANO -ZWIEKSZ DOKLADNOSC PODZIALU SIATKI")~");
        case Status::PerturbationSolverLimit:
            return format(R"~(/, /, 30X, "UWAGA-IP=IMAX  -  PROCEDURA SOR1 ", /, /)~");
        case Status::Completed:
        case Status::SingularSystem:
        case Status::RootsNotFound:
        // No report text of their own: the run says why on standard error.
        case Status::Interrupted:
        case Status::NonFiniteFilmForce:
        case Status::NonFiniteResult:
            break;
    }
    return {};
}

// std::visit needs an overload here for every alternative of Event. logIterations is the only
// state, and it is copied in for each call.
struct Renderer {
    bool logIterations;

    RenderedEvent operator()(const IterationMapStarted&) const {
        return {format(R"~(/, 10X, "MAPKA ITERACJI", /)~"), true, true};
    }
    // eps, the angles and the force components are written as reals. The iteration count ISO is
    // passed as long long, matching the integer I4 field.
    RenderedEvent operator()(const IterationRow& r) const {
        return {format(
                    R"~(2X, "EPS=", F6.4, 1X, "GAM=", F5.1, 1X, "FI=", F5.1, 1X, "WX=", E9.3, 1X, "WY=", E9.3, 1X, "ISO=", I4)~",
                    {r.eps, r.gamDeg, r.fiDeg, r.forceX, r.forceY, static_cast<long long>(r.ISO)}),
                true, logIterations};
    }
    // Goes to the console every time, but to the log only when iteration logging is on, just like
    // the iteration rows.
    RenderedEvent operator()(const FilmFloorReached&) const {
        return {format(R"~(5X, "UWAGA H(I).LT.HGR")~"), true, logIterations};
    }
    RenderedEvent operator()(const SweepLimitReached& s) const {
        return {format(R"~(10X, "UWAGA-IP=IMAX - PROCEDURA SOR, IOMEG=", I1)~", {static_cast<long long>(s.IOMEG)}),
                true, true};
    }
    RenderedEvent operator()(const Stopped& s) const { return {stopText(s.outcome), true, true}; }
    RenderedEvent operator()(const SingularSystemMet&) const {
        // Written as a literal string rather than through format. It goes to the console only.
        return {"          BLAD UM.EQ.0.0 \n\n\n", true, false};
    }
    RenderedEvent operator()(const CalculationCompleted&) const {
        return {format(R"~(/, /, 10X, "*****   OBLICZENIA ZAKONCZONO POPRAWNIE     *****")~"), true, false};
    }
};

}  // namespace

// A fresh Renderer is built on every call, so nothing carries over from one event to the next.
RenderedEvent render(const Event& e, bool logIterations) { return std::visit(Renderer{logIterations}, e); }

void ClassicRenderer::emit(const Event& e) {
    const RenderedEvent r = render(e, logIterations_);
    // Empty text is skipped, so a status without a message of its own does not produce even a
    // blank line.
    if (!r.text.empty()) out_.write(r.text, r.console, r.log);
}

}  // namespace talwen::report
