/*
 * Runs the heat balance with an operating-point calculation as its point function. Each call
 * computes an OperatingPoint, using `compute` when given or else computeOperatingPoint with
 * discarded events. It turns that point into the PointSummary that thermal::solve needs and moves
 * the full point into the run, so `run.point` holds the point from the last call.
 */
#include "app/thermal_point.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "analysis/operating_point.hpp"
#include "model/events.hpp"

namespace talwen::thermal {

PointSummary pointSummary(const OperatingPoint& r) {
    PointSummary s;
    // An unfinished point gives only completed=false and its reason; all other fields keep their
    // defaults.
    if (!r.outcome.completed()) {
        s.completed = false;
        s.reason = reason(r.outcome);
        return s;
    }
    s.GM_kW = r.results.powerLoss;
    s.QC_m3_s = r.results.oilFlow;
    s.HMIN_m = r.results.hmin;
    s.PMAX_Pa = r.results.pmax;
    s.inflow_m3_s = r.results.inflow;
    s.sideLeakage_m3_s = r.results.sideLeakage;
    s.filmMinimum_m = r.results.filmMinimum;
    s.filmAtFloor = r.floorInFinalFilm;
    s.EPS = r.results.eps;
    s.GAMdeg = r.results.gamDeg;
    const DynamicsResult& d = r.dynamics;
    s.OMEGAGR_rad_s = d.OMEGAGR;
    s.rootsValid = d.IER == 0 && d.M >= 1;
    // Starting at minus infinity lets the loop take the maximum over RR(1..M); if M is below 1 it
    // stays at minus infinity and rootsValid is false.
    s.maxRootReal = -HUGE_VAL;
    for (int i = 1; i <= d.M; ++i) s.maxRootReal = std::max(s.maxRootReal, d.RR[static_cast<std::size_t>(i)]);
    return s;
}

ThermalRun solveOperatingPoint(const DataSet& ds, const Lubricant& lubricant, const Options& options,
                               const OperatingPointFunction& compute) {
    ThermalRun run;
    const PointFunction point = [&](const DataSet& d) {
        OperatingPoint op;
        if (compute) {
            op = compute(d);
        } else {
            NullEvents events;
            op = analysis::computeOperatingPoint(d, events);
        }
        const PointSummary s = pointSummary(op);
        // The point is moved only after it has been summarized, and each call overwrites the
        // previous one.
        run.point = std::move(op);
        return s;
    };
    run.result = solve(ds, lubricant, options, point);
    return run;
}

}  // namespace talwen::thermal
