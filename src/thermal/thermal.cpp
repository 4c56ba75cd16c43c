#include "thermal/thermal.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace talwen::thermal {

namespace {

std::string text(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

void require(bool ok, const std::string& message) {
    if (!ok) throw std::invalid_argument(message);
}

// The heat balance at one operating point computed at the temperature T.
Iteration evaluate(const DataSet& ds, const Lubricant& lubricant, const Options& o, double T,
                   const PointFunction& computePoint, DataSet& pointData) {
    Iteration it;
    it.effectiveC = T;
    it.viscosity = lubricant.viscosity(T);
    it.density = lubricant.density(T);
    if (!(std::isfinite(it.viscosity) && it.viscosity > 0)) {
        throw std::runtime_error("the viscosity at " + text(T) + " C is not a positive number (" +
                                 text(it.viscosity) + " Pa s)");
    }
    pointData = atTemperature(ds, lubricant, T);
    it.point = computePoint(pointData);
    if (!it.point.completed) throw std::runtime_error(it.point.reason);
    const double Q = it.point.QC_m3_s;
    if (!(std::isfinite(Q) && Q > 0)) {
        throw std::runtime_error("the oil flow QC at " + text(T) + " C is not positive (" + text(Q) +
                                 " m3/s): no heat balance");
    }
    // GM is in kW.
    const double rise = o.heatToOil * (it.point.GM_kW * 1000.0) / (it.density * lubricant.heatCapacity() * Q);
    it.outletC = o.inletC + rise;
    it.balanceEffectiveC = 0.5 * (o.inletC + it.outletC);
    it.change = it.balanceEffectiveC - T;
    return it;
}

// One end of the bracket of the regula falsi: a temperature and its change.
struct End {
    double T = 0;
    double r = 0;
    bool set = false;
};

}  // namespace

double defaultMinimumFilm(double D) {
    if (D <= 0.063) return 3e-6;
    if (D <= 0.160) return 4e-6;
    if (D <= 0.400) return 6e-6;
    if (D <= 1.000) return 8e-6;
    return 10e-6;
}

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
    require(std::isfinite(o.maxTemperatureC) && o.maxTemperatureC > o.inletC,
            "the highest temperature must lie above the inlet temperature");
    const double start = o.startC.value_or(o.inletC);
    require(std::isfinite(start) && start >= o.inletC && start <= o.maxTemperatureC,
            "start temperature must lie between the inlet temperature and " + text(o.maxTemperatureC) + " C (got " +
                text(start) + ")");
    const double eta0 = lubricant.viscosity(o.inletC);
    require(std::isfinite(eta0) && eta0 > 0, "the viscosity at the inlet temperature " + text(o.inletC) +
                                                 " C is not a positive number (" + text(eta0) + " Pa s)");
    require(std::isfinite(lubricant.density(o.inletC)) && lubricant.density(o.inletC) > 0,
            "the density at the inlet temperature is not positive");
}

ThermalResult solve(const DataSet& ds, const Lubricant& lubricant, const Options& o,
                    const PointFunction& computePoint) {
    checkOptions(lubricant, o);
    const double start = o.startC.value_or(o.inletC);

    ThermalResult res;
    res.inletC = o.inletC;
    End lo, hi;         // lo: the heat balance asks for a higher temperature, hi: a lower one
    int keptSide = 0;   // +1 lo kept twice in a row, -1 hi (Illinois modification)
    double T = start;
    try {
        for (int k = 1; k <= o.maxIterations; ++k) {
            DataSet pointData;
            Iteration it = evaluate(ds, lubricant, o, T, computePoint, pointData);
            it.number = k;
            res.iterations.push_back(it);
            res.pointData = pointData;
            res.final = it.point;

            if (!lubricant.dependsOnTemperature()) {
                // Same viscosity and density at every temperature: this point
                // is the point at the temperature of its own heat balance.
                res.converged = true;
                res.effectiveC = it.balanceEffectiveC;
                res.pointData = atTemperature(ds, lubricant, res.effectiveC);
                break;
            }
            if (std::fabs(it.change) < o.tolerance) {
                res.converged = true;
                res.effectiveC = T;
                break;
            }
            // Next temperature: substitution until the root is bracketed, then
            // regula falsi with the Illinois modification (the end kept twice
            // in a row has its change halved), which cannot oscillate.
            (it.change > 0 ? lo : hi) = End{T, it.change, true};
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
                    res.reason = "the heat balance asks for more than " + text(o.maxTemperatureC) +
                                 " C (change +" + text(it.change) + " K at " + text(T) + " C)";
                    break;
                }
                T = std::min({it.balanceEffectiveC, T + o.maxStepK, o.maxTemperatureC});
            } else {
                // a warm start that was too warm: cooler, not below the inlet
                T = std::max(it.balanceEffectiveC, o.inletC);
            }
        }
        res.completed = true;
    } catch (const std::exception& e) {
        res.reason = "the operating point at " + text(T) + " C could not be computed: " + e.what();
        return res;
    }

    const Iteration& last = res.iterations.back();
    if (!res.converged && res.reason.empty()) {
        std::ostringstream why;
        why << "the effective temperature did not settle within " << o.maxIterations
            << " operating-point calculations (last change " << last.change << " K, tolerance " << o.tolerance
            << " K)";
        res.reason = why.str();
    }
    if (!res.converged) return res;
    res.outletC = last.outletC;
    res.viscosity = lubricant.viscosity(res.effectiveC);
    res.density = lubricant.density(res.effectiveC);
    res.checks = designChecks(ds, res.final, res.outletC, o.limits);
    res.allChecksOk = true;
    for (const Check& c : res.checks) res.allChecksOk = res.allChecksOk && c.ok;
    return res;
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
        c.margin = upper ? limit - value : value - limit;
        c.ok = c.margin >= 0;  // false for NaN
        checks.push_back(c);
    };
    add("minimum_film", "m", false, p.HMIN_m, limits.minimumFilm_m ? *limits.minimumFilm_m : defaultMinimumFilm(ds.D));
    add("outlet_temperature", "C", true, outletC, limits.maxOutletC);
    add("specific_load", "Pa", true, ds.WZ / (ds.L * ds.D), limits.maxSpecificLoad_Pa);

    const double PI = 4.0 * std::atan(1.0);
    const double omega = PI * ds.OBR / 30.0;
    if (std::isfinite(p.OMEGAGR_rad_s) && p.OMEGAGR_rad_s > 0) {
        add("stability", "rad/s", true, omega, p.OMEGAGR_rad_s);
    } else {
        // No real threshold speed: the roots of the characteristic equation at
        // the running speed decide (all real parts negative = stable).
        add("stability", "rad/s", true, omega, NaN);
        Check& c = checks.back();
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
    return checks;
}

}  // namespace talwen::thermal
