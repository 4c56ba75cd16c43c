/*
 * Finds the effective oil-film temperature by repeated operating-point calculations. The caller's
 * point function computes a point at a temperature, and heatBalance gives the temperature that
 * point asks for. The difference drives the next temperature: bounded substitution steps until one
 * point asks hotter and another cooler, then regula falsi with the Illinois modification.
 * Calculations warm-starts each point from the last usable equilibrium. solve refuses bad options
 * through checkOptions before any calculation. Design checks and warnings are made only on a
 * converged result.
 */
#include "thermal/thermal.hpp"

#include <algorithm>
#include <optional>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace talwen::thermal {

namespace {

// Uses the default stream precision of six significant digits, so messages show values rounded.
std::string text(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Every option check goes through here, so a refused option is always std::invalid_argument.
void require(bool ok, const std::string& message) {
    if (!ok) throw std::invalid_argument(message);
}

// One end of the bracket of the regula falsi: a temperature and its change.
struct End {
    double T = 0;
    double r = 0;
    // False until a computed point has fallen on this side of the root; T and r mean nothing
    // before that.
    bool set = false;
};

}  // namespace

// Any value other than Outflow gives "raimondi-boyd".
std::string_view name(HeatBalance balance) {
    return balance == HeatBalance::Outflow ? "outflow" : "raimondi-boyd";
}

HeatBalance parseHeatBalance(std::string_view text) {
    if (text == "outflow") return HeatBalance::Outflow;
    if (text == "raimondi-boyd") return HeatBalance::RaimondiBoyd;
    throw std::invalid_argument("heat balance '" + std::string(text) + "' is not one of outflow, raimondi-boyd");
}

// For D = 0.1 m: 5e-6 + 4e-6 = 9e-6 m.
double trumplerMinimumFilm(double D) { return 5e-6 + 4e-5 * D; }

double minimumFilmLimit(const Limits& limits, double D) {
    // An explicit film limit wins over either rule.
    if (limits.minimumFilm_m) return *limits.minimumFilm_m;
    return limits.filmRule == FilmRule::Trumpler ? trumplerMinimumFilm(D) : defaultMinimumFilm(D);
}

// heat = k·GM·1000 W. Outflow example: heat 2000 W, rho·c_p = 1.7e6 J/(m3 K) and QC = 1e-4 m3/s
// give a rise of 2000/170 ≈ 11.8 K. From an inlet of 40 C that is an outlet of 51.8 C and an
// effective temperature of 45.9 C.
void heatBalance(const Lubricant& lubricant, const Options& o, double T, Iteration& it) {
    const PointSummary& p = it.point;
    // GM is in kW.
    const double heat = o.heatToOil * (p.GM_kW * 1000.0);
    const double rhoC = it.density * lubricant.heatCapacity();
    if (o.heatBalance == HeatBalance::Outflow) {
        const double Q = p.QC_m3_s;
        if (!(std::isfinite(Q) && Q > 0)) {
            throw std::runtime_error("the oil flow QC at " + text(T) + " C is not positive (" + text(Q) +
                                     " m3/s): no heat balance");
        }
        it.heatFlow = Q;
        it.filmInletC = o.inletC;
        it.outletC = o.inletC + heat / (rhoC * Q);
        it.balanceEffectiveC = 0.5 * (o.inletC + it.outletC);
    } else {
        const double Q = p.inflow_m3_s, Qs = p.sideLeakage_m3_s;
        const double flow = Q - 0.5 * Qs;
        // Q > 0 is tested on its own because the carry-over fraction a below divides by Q.
        if (!(std::isfinite(flow) && flow > 0 && Q > 0)) {
            throw std::runtime_error("the inflow less half the side leakage at " + text(T) + " C is not positive (" +
                                     text(Q) + " - " + text(Qs) + "/2 m3/s): no heat balance");
        }
        const double rise = heat / (rhoC * flow);
        // a is clamped at 0 when the side leakage exceeds the inflow. Since checkOptions keeps
        // lambda < 1 and (Q − Qs)/Q ≤ 1, a < 1 and 1 − a stays positive. Example: lambda 0.5, Q =
        // 2e-4 and Qs = 1e-4 give a = 0.25.
        const double a = o.carryOver * std::max(Q - Qs, 0.0) / Q;
        it.heatFlow = flow;
        // Mixing T_1 = (1−a)T_in + a(T_1 + dT) solved for T_1. With a = 0.25 and a rise of 10 K,
        // the film inlet lies 0.25·10/0.75 ≈ 3.3 K above the supply.
        it.filmInletC = o.inletC + a * rise / (1.0 - a);
        it.outletC = it.filmInletC + rise;
        it.balanceEffectiveC = it.filmInletC + 0.5 * rise;
    }
    // Positive: the balance asks for a hotter temperature than the one the viscosity was taken at.
    // solve sorts points into lo and hi by this sign.
    it.change = it.balanceEffectiveC - T;
}

// Band bounds are inclusive: D = 0.063 gives 3e-6 m, D = 0.0631 gives 4e-6 m.
double defaultMinimumFilm(double D) {
    if (D <= 0.063) return 3e-6;
    if (D <= 0.160) return 4e-6;
    if (D <= 0.400) return 6e-6;
    if (D <= 1.000) return 8e-6;
    return 10e-6;
}

// EPS, GAM and all other fields stay as in ds. Only the oil properties, ILEP and TEMP change.
DataSet atTemperature(const DataSet& ds, const Lubricant& lubricant, double celsius) {
    DataSet d = ds;
    d.ETA = lubricant.viscosity(celsius);
    d.RO = lubricant.density(celsius);
    d.ILEP = 0;
    d.TEMP = celsius;
    return d;
}

void checkOptions(const Lubricant& lubricant, const Options& o) {
    require(std::isfinite(o.inletC) && o.inletC > -50.0 && o.inletC < 300.0,
            "inlet temperature must lie between -50 and 300 C (got " + text(o.inletC) + ")");
    require(std::isfinite(o.heatToOil) && o.heatToOil > 0 && o.heatToOil <= 1,
            "fraction of the heat carried by the oil must lie in (0, 1] (got " + text(o.heatToOil) + ")");
    require(std::isfinite(o.tolerance) && o.tolerance > 0,
            "temperature tolerance must be a positive number (got " + text(o.tolerance) + ")");
    require(o.maxIterations >= 1, "at least one iteration is needed");
    require(std::isfinite(o.maxStepK) && o.maxStepK > 0, "the largest temperature step must be positive");
    require(std::isfinite(o.maxStepDownK) && o.maxStepDownK > 0, "the largest temperature step down must be positive");
    // lambda < 1 keeps 1 − a positive in heatBalance.
    require(std::isfinite(o.carryOver) && o.carryOver >= 0 && o.carryOver < 1,
            "hot-oil carry-over must lie in [0, 1) (got " + text(o.carryOver) + ")");
    require(o.carryOver == 0 || o.heatBalance == HeatBalance::RaimondiBoyd,
            "hot-oil carry-over needs the raimondi-boyd heat balance (the outflow balance has no film inflow)");
    require(std::isfinite(o.maxTemperatureC) && o.maxTemperatureC > o.inletC,
            "the highest temperature must lie above the inlet temperature");
    const double start = o.startC.value_or(o.inletC);
    // The start temperature is checked within [inletC, maxTemperatureC], whether given or
    // defaulted.
    require(std::isfinite(start) && start >= o.inletC && start <= o.maxTemperatureC,
            "start temperature must lie between the inlet temperature and " + text(o.maxTemperatureC) + " C (got " +
                text(start) + ")");
    // Only the inlet temperature is checked here. Viscosity at other temperatures is tested per
    // point in Calculations::at.
    const double eta0 = lubricant.viscosity(o.inletC);
    require(std::isfinite(eta0) && eta0 > 0, "the viscosity at the inlet temperature " + text(o.inletC) +
                                                 " C is not a positive number (" + text(eta0) + " Pa s)");
    require(std::isfinite(lubricant.density(o.inletC)) && lubricant.density(o.inletC) > 0,
            "the density at the inlet temperature is not positive");
}

namespace {

// The calculations of one solve: the data set at a temperature, started at
// the last equilibrium when there is one to start from.
class Calculations {
public:
    // Holds references only, so ds, lubricant, options and the point function must outlive this
    // object.
    Calculations(const DataSet& ds, const Lubricant& lubricant, const Options& o, const PointFunction& compute)
        : ds_(ds), lubricant_(lubricant), o_(o), compute_(compute) {}

    // The point at T with its heat balance; it.point.completed false when the
    // calculation ended early (or its heat balance has no flow).
    Iteration at(double T, DataSet& pointData) {
        Iteration it;
        it.effectiveC = T;
        it.viscosity = lubricant_.viscosity(T);
        it.density = lubricant_.density(T);
        // A bad viscosity returns before any point is computed and leaves pointData untouched.
        if (!(std::isfinite(it.viscosity) && it.viscosity > 0)) {
            it.point.completed = false;
            it.point.reason = "the viscosity at " + text(T) + " C is not a positive number (" + text(it.viscosity) +
                              " Pa s)";
            return it;
        }
        pointData = atTemperature(ds_, lubricant_, T);
        if (last_) {
            // The warm start copies the data set with the last equilibrium as start position.
            // pointData takes that copy only when the warm calculation completes.
            DataSet warm = pointData;
            warm.EPS = last_->EPS;
            warm.GAM = last_->GAMdeg;
            it.point = compute(warm);
            it.fromLastEquilibrium = true;
            if (it.point.completed) pointData = warm;
        }
        // A failed warm start is computed again from the data set's own EPS and GAM, and is then
        // no longer marked as from the last equilibrium.
        if (!it.fromLastEquilibrium || !it.point.completed) {
            it.fromLastEquilibrium = false;
            it.point = compute(pointData);
        }
        if (it.point.completed) {
            try {
                heatBalance(lubricant_, o_, T, it);
            } catch (const std::runtime_error& e) {
                it.point.completed = false;
                it.point.reason = e.what();
            }
        }
        // Only a completed point off the floor with EPS < 1 becomes the next warm start. A floored
        // or touching equilibrium would start the next search at a position the film does not
        // reach.
        if (it.point.completed && !it.point.filmAtFloor && it.point.EPS < 1.0) last_ = it.point;
        return it;
    }

private:
    // The point function, with an exception counted as ending early.
    PointSummary compute(const DataSet& d) const {
        try {
            return compute_(d);
        } catch (const std::exception& e) {
            PointSummary s;
            s.completed = false;
            s.reason = e.what();
            return s;
        }
    }

    const DataSet& ds_;
    const Lubricant& lubricant_;
    const Options& o_;
    const PointFunction& compute_;
    // Empty until the first usable equilibrium; then each later point tries the warm start first.
    std::optional<PointSummary> last_;
};

}  // namespace

ThermalResult solve(const DataSet& ds, const Lubricant& lubricant, const Options& o,
                    const PointFunction& computePoint) {
    checkOptions(lubricant, o);
    const double start = o.startC.value_or(o.inletC);

    ThermalResult res;
    res.inletC = o.inletC;
    res.heatBalance = o.heatBalance;
    Calculations calculations(ds, lubricant, o, computePoint);
    End lo, hi;         // lo: the heat balance asks for a higher temperature, hi: a lower one
    int keptSide = 0;   // +1 lo kept twice in a row, -1 hi (Illinois modification)
    int warmerTries = 0;
    int retriesHere = 0;  // calculations that ended early in a row
    bool anyComputed = false;
    double T = start;
    std::string lastFailure;
    // Failed calculations and retries each use one of maxIterations.
    for (int k = 1; k <= o.maxIterations; ++k) {
        DataSet pointData;
        Iteration it = calculations.at(T, pointData);
        it.number = k;
        res.iterations.push_back(it);
        if (!it.point.completed) {
            lastFailure = "the operating point at " + text(T) + " C could not be computed: " + it.point.reason;
            // Try again: warmer when nothing has been computed yet (the oil
            // at a cold start is too thick), else half way towards the
            // nearest temperature that was computed.
            double next = T;
            // Before any success, T steps warmer by retryStepK, capped at maxTemperatureC. Once
            // the tries are used or T is at the cap, next stays at T and solve returns.
            if (!anyComputed) {
                if (warmerTries < o.warmerRetries && T < o.maxTemperatureC) {
                    ++warmerTries;
                    next = std::min(T + o.retryStepK, o.maxTemperatureC);
                }
            } else if (retriesHere < 4) {
                // NaN starts the search: fabs(NaN − T) makes the comparison false, so its negation
                // takes the first set end. On a tie lo is kept. Example: failure at 120 C with lo
                // at 100 C gives next 110 C.
                double nearest = std::numeric_limits<double>::quiet_NaN();
                for (const End* e : {&lo, &hi})
                    if (e->set && !(std::fabs(e->T - T) >= std::fabs(nearest - T))) nearest = e->T;
                if (std::isfinite(nearest)) next = 0.5 * (T + nearest);
            }
            // Four failures in a row after a success leave next == T and end the solve.
            ++retriesHere;
            if (next == T) {
                res.reason = lastFailure;
                return res;
            }
            T = next;
            continue;
        }
        retriesHere = 0;
        anyComputed = true;
        res.pointData = pointData;
        res.final = it.point;

        // With constant properties one point suffices. pointData is rebuilt at the balance
        // temperature, so its TEMP shows that temperature.
        if (!lubricant.dependsOnTemperature()) {
            // Same viscosity and density at every temperature: this point
            // is the point at the temperature of its own heat balance.
            res.converged = true;
            res.effectiveC = it.balanceEffectiveC;
            res.pointData = atTemperature(ds, lubricant, res.effectiveC);
            break;
        }
        // Converged at T, the temperature this point was computed at, not at the balance's answer.
        if (std::fabs(it.change) < o.tolerance) {
            res.converged = true;
            res.effectiveC = T;
            break;
        }
        // Next temperature: substitution with bounded steps until the root
        // is bracketed, then regula falsi with the Illinois modification (the
        // end kept twice in a row has its change halved), which cannot
        // oscillate.
        (it.change > 0 ? lo : hi) = End{T, it.change, true};
        // Illinois step: when the same end survives a second replacement of the other end in a
        // row, its change is halved. Secant example: lo (60 C, +8 K) and hi (80 C, −4 K) give 60 −
        // 8·20/(−12) ≈ 73.3 C.
        if (lo.set && hi.set) {
            if (it.change > 0) {
                if (keptSide == -1) hi.r *= 0.5;
                keptSide = -1;
            } else {
                if (keptSide == 1) lo.r *= 0.5;
                keptSide = 1;
            }
            T = lo.T - lo.r * (hi.T - lo.T) / (hi.r - lo.r);
        } else if (lo.set) {
            // hotter, but by a bounded step and not beyond the highest temperature
            if (T >= o.maxTemperatureC) {
                res.reason = "the heat balance asks for more than " + text(o.maxTemperatureC) + " C (change +" +
                             text(it.change) + " K at " + text(T) + " C)";
                break;
            }
            // Example: at 40 C a balance asking for 120 C with maxStepK 50 gives 90 C.
            T = std::min({it.balanceEffectiveC, T + o.maxStepK, o.maxTemperatureC});
        } else {
            // a warm start that was too warm: cooler by a bounded step, not below the inlet
            T = std::max({it.balanceEffectiveC, T - o.maxStepDownK, o.inletC});
        }
    }
    // True when at least one point computed, even if the last calculation failed.
    res.completed = anyComputed;
    if (!anyComputed) {
        res.reason = lastFailure;
        return res;
    }

    // The last iteration may be a failed one, which selects the message below.
    const Iteration& last = res.iterations.back();
    if (!res.converged && res.reason.empty()) {
        std::ostringstream why;
        if (!last.point.completed) {
            why << lastFailure << " (after " << o.maxIterations << " operating-point calculations)";
        } else {
            why << "the effective temperature did not settle within " << o.maxIterations
                << " operating-point calculations (last change " << last.change << " K, tolerance " << o.tolerance
                << " K)";
        }
        res.reason = why.str();
    }
    // An unconverged result carries no checks, warnings, viscosity or density.
    if (!res.converged) return res;
    res.outletC = last.outletC;
    res.heatFlow = last.heatFlow;
    res.viscosity = lubricant.viscosity(res.effectiveC);
    res.density = lubricant.density(res.effectiveC);
    res.checks = designChecks(ds, res.final, res.outletC, o.limits);
    res.allChecksOk = true;
    // AND over all checks. designChecks always gives at least four, so an empty list cannot pass.
    for (const Check& c : res.checks) res.allChecksOk = res.allChecksOk && c.ok;
    res.warnings = balanceWarnings(ds, res, o);
    return res;
}

std::vector<std::string> balanceWarnings(const DataSet& ds, const ThermalResult& r, const Options& o) {
    std::vector<std::string> out;
    // Returns no warnings for an unconverged result.
    if (!r.converged) return out;
    const double rise = r.outletC - r.inletC;
    if (rise > kLargeRiseK) {
        out.push_back("the oil heats up by " + text(rise) + " K from inlet to outlet (above " + text(kLargeRiseK) +
                      " K): one effective temperature for the whole film is a rough model here; check the "
                      "hottest spot and the supply");
    }
    const double Q = r.final.inflow_m3_s;
    // Example: inflow 1e-4 m3/s and heat flow 2e-5 m3/s is 20 %, below 25 %, so it warns.
    if (Q > 0 && r.heatFlow < kSmallHeatFlowFraction * Q) {
        out.push_back("the flow that carries the heat (" + text(r.heatFlow) + " m3/s, " + std::string(name(o.heatBalance)) +
                      ") is " + text(100.0 * r.heatFlow / Q) + " % of the inflow " + text(Q) +
                      " m3/s: the temperature is sensitive to that flow; compare --heat-balance raimondi-boyd");
    }
    if (r.final.filmAtFloor) {
        out.push_back("the film fell below the floor HGRW = " + text(ds.HGRW) + " m at the operating point (the bore "
                      "gives " + text(r.final.filmMinimum_m) + " m at EPS " + text(r.final.EPS) +
                      "): HMIN and the results near the thinnest film show the floor, not the film");
    }
    return out;
}

std::vector<Check> designChecks(const DataSet& ds, const PointSummary& p, double outletC, const Limits& limits) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    std::vector<Check> checks;
    const auto add = [&](std::string name, std::string unit, bool upper, double value, double limit) {
        Check c;
        c.name = std::move(name);
        c.unit = std::move(unit);
        c.upperLimit = upper;
        c.value = value;
        c.limit = limit;
        // The margin is positive on the safe side for both directions. A NaN value or limit gives
        // a NaN margin and so ok = false.
        c.margin = upper ? limit - value : value - limit;
        c.ok = c.margin >= 0;  // false for NaN
        checks.push_back(c);
    };
    // The film the bore gives at the equilibrium, not HMIN: where the film
    // fell below the floor HGRW, HMIN shows the floor.
    add("minimum_film", "m", false, p.filmMinimum_m, minimumFilmLimit(limits, ds.D));
    // A floored film fails whatever its margin, since HMIN there shows the floor.
    if (p.filmAtFloor) {
        Check& c = checks.back();
        c.ok = false;
        c.note = "the film reached the floor HGRW = " + text(ds.HGRW) + " m (EPS " + text(p.EPS) +
                 "): HMIN shows the floor; the bore gives " + text(p.filmMinimum_m) + " m";
    }
    add("outlet_temperature", "C", true, outletC, limits.maxOutletC);
    // Example: WZ 10 kN on L 0.05 m and D 0.1 m is 2e6 Pa.
    add("specific_load", "Pa", true, ds.WZ / (ds.L * ds.D), limits.maxSpecificLoad_Pa);

    const double PI = 4.0 * std::atan(1.0);
    // rev/min to rad/s: 3000 rev/min gives about 314.2 rad/s.
    const double omega = PI * ds.OBR / 30.0;
    if (std::isfinite(p.OMEGAGR_rad_s) && p.OMEGAGR_rad_s > 0) {
        add("stability", "rad/s", true, omega, p.OMEGAGR_rad_s);
    } else {
        // No real threshold speed: the roots of the characteristic equation at
        // the running speed decide (all real parts negative = stable).
        add("stability", "rad/s", true, omega, NaN);
        Check& c = checks.back();
        // With a NaN limit, ok is decided only by the roots. Roots not found count as not stable.
        c.ok = p.rootsValid && p.maxRootReal < 0;
        std::ostringstream note;
        note << "OMEGAGR = " << p.OMEGAGR_rad_s << " rad/s is not a real limit speed; ";
        if (p.rootsValid) {
            note << "the roots at the running speed have the largest real part " << p.maxRootReal
                 << (c.ok ? ": stable" : ": not stable");
        } else {
            note << "the roots at the running speed could not be found: not shown stable";
        }
        c.note = note.str();
    }
    if (limits.startupCheck()) {
        const double W = limits.startupLoad_N.value_or(ds.WZ);
        // The load defaults to WZ and the limit to kDefaultMaxStartupLoadPa when only one of them
        // was set.
        add(kStartupCheckName, "Pa", true, W / (ds.L * ds.D), limits.maxStartupLoad_Pa.value_or(kDefaultMaxStartupLoadPa));
    }
    return checks;
}

}  // namespace talwen::thermal
