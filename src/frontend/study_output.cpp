/*
 * Turns the points of a study into three outputs: a fixed-width text table, a CSV and a JSON
 * document. Each output starts with the point's value of every varied item and follows it with the
 * results. isThermal decides the layout for all three: a single point carrying a thermal state
 * switches every output to thermal columns, and points without one get empty or null cells so that
 * every row and object has the same shape. A point that did not complete keeps its item values but
 * shows only its status in the table, and empty or null results in the CSV and JSON.
 */
#include "frontend/study_output.hpp"

#include <algorithm>
#include <cstdio>

#include "frontend/columns.hpp"
#include "frontend/csv_output.hpp"
#include "frontend/thermal_options.hpp"
#include "io/format.hpp"
#include "io/text.hpp"
#include "model/names.hpp"

namespace talwen::frontend {

namespace {

using json = nlohmann::ordered_json;

// Pads text on the left to width. A text that already fills the width gets exactly one leading
// space so adjacent columns never run together; a 15-character text in a 13-wide column gives 16
// characters and shifts the rest of that row.
std::string rightAligned(const std::string& text, std::size_t width) {
    return text.size() >= width ? ' ' + text : std::string(width - text.size(), ' ') + text;
}

// Width of every varied-item column. The names, the units and the values all use it, so the
// columns line up.
constexpr std::size_t kItemWidth = 13;

// One point with a thermal state is enough to select the thermal layout for the whole study.
bool isThermal(const std::vector<study::Point>& points) {
    return std::any_of(points.begin(), points.end(), [](const study::Point& p) { return p.thermal.has_value(); });
}

// "pass", or "fail:" and the failing checks; "-" without checks.
std::string verdictText(const study::ThermalState& t) {
    // An unconverged balance gives "-". Failing checks are joined with '+', so checks named a and
    // b failing give "fail:a+b".
    if (!t.converged) return "-";
    if (t.allChecksOk) return "pass";
    std::string failed;
    for (const thermal::Check& c : t.checks)
        if (!c.ok) failed += (failed.empty() ? "" : "+") + c.name;
    return "fail:" + failed;
}

std::string boolText(bool b) { return b ? "true" : "false"; }

// A value of a varied item as the user wrote it: the values of an axis are
// FROM + i·STEP, whose last bits are not those of the decimal the user means
// (1.5e-4 + 2 × 2.5e-5 = 0.00019999999999999998); fifteen significant digits
// give the decimal back.
std::string itemValueText(double v) {
    // The longest %.15g output, a sign, fifteen digits, a point and a three-digit exponent, fits
    // easily in 32 bytes.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

}  // namespace

namespace {

// The table of a thermal study: the varied items, EPS, HMIN, GM, QC, PMAX,
// OMEGAGR at the effective temperature, the temperatures, the viscosity, the
// number of calculations, the verdict of the checks and the status.
std::string thermalStudyTable(const std::vector<study::Axis>& axes, const std::vector<study::Point>& points) {
    std::string names, units;
    for (const study::Axis& a : axes) {
        names += rightAligned(a.item.text(), kItemWidth);
        units += rightAligned("[" + std::string(a.item.item->unit) + "]", kItemWidth);
    }
    // Large enough for either fixed header line formatted below.
    char line[200];
    std::snprintf(line, sizeof line, "%6s%10s%10s%10s%10s%11s%8s%8s%11s%4s  %s\n", "EPS", "HMIN", "GM", "QC", "PMAX",
                  "OMEGAGR", "T_EFF", "T_OUT", "ETA", "IT", "CHECKS / STATUS");
    // The item names come first and then the result headers; the unit line is built the same way,
    // so the header rows align with the values below them.
    std::string t = names + line;
    std::snprintf(line, sizeof line, "%6s%10s%10s%10s%10s%11s%8s%8s%11s%4s\n", "[-]", "[M]", "[KW]", "[M**3/S]",
                  "[N/M**2]", "[RAD/S]", "[C]", "[C]", "[PA*S]", "");
    t += units + line;
    for (const study::Point& p : points) {
        for (double v : p.values) t += rightAligned(itemValueText(v), kItemWidth);
        const OperatingResults& s = p.results;
        // Only a completed point with a thermal state gets the full row. Every other point shows
        // its status right after its item values.
        if (p.completed && p.thermal) {
            const study::ThermalState& th = *p.thermal;
            t += report::format(R"~(1X, F5.4, 1X, E9.4, 1X, E9.4, 1X, E9.4, 1X, E9.4, 1X, E10.4, 1X, F7.2, 1X, F7.2,)~"
                                R"~( 1X, E10.4, I4, 2X, A, 2X, A)~",
                                {s.eps, s.hmin, s.powerLoss, s.oilFlow, s.pmax, p.OMEGAGR, th.effectiveC, th.outletC,
                                 th.viscosity, th.iterations, verdictText(th), p.status});
        } else {
            t += "  " + p.status + '\n';
        }
    }
    return t;
}

}  // namespace

// Builds the isothermal layout, unless some point carries a thermal state.
std::string studyTable(const std::vector<study::Axis>& axes, const std::vector<study::Point>& points) {
    if (isThermal(points)) return thermalStudyTable(axes, points);
    std::string names, units;
    for (const study::Axis& a : axes) {
        names += rightAligned(a.item.text(), kItemWidth);
        units += rightAligned("[" + std::string(a.item.item->unit) + "]", kItemWidth);
    }
    char line[160];
    std::snprintf(line, sizeof line, "%6s%7s%7s%10s%10s%10s%10s%11s  %s\n", "EPS", "GAM", "FI", "GM", "QC", "PMAX",
                  "HMIN", "OMEGAGR", "STATUS");
    std::string t = names + line;
    std::snprintf(line, sizeof line, "%6s%7s%7s%10s%10s%10s%10s%11s\n", "[-]", "[DEG]", "[DEG]", "[KW]", "[M**3/S]",
                  "[N/M**2]", "[M]", "[RAD/S]");
    t += units + line;
    for (const study::Point& p : points) {
        for (double v : p.values) t += rightAligned(itemValueText(v), kItemWidth);
        const OperatingResults& s = p.results;
        // A completed point whose film fell to the floor gets study::kFilmAtFloor in parentheses
        // after its status.
        if (p.completed) {
            t += report::format(
                R"~(1X, F5.4, 1X, F6.2, 1X, F6.2, 1X, E9.4, 1X, E9.4, 1X, E9.4, 1X, E9.4, 1X, E10.4, 2X, A)~",
                {s.eps, s.gamDeg, s.fiDeg, s.powerLoss, s.oilFlow, s.pmax, s.hmin, p.OMEGAGR,
                 p.filmAtFloor ? p.status + " (" + std::string(study::kFilmAtFloor) + ")" : p.status});
        } else {
            t += "  " + p.status + '\n';
        }
    }
    return t;
}

// The header and each row must emit the same columns in the same order: the items, the result
// columns marked inSweepCsv, OMOGR and OMEGAGR_rad_s, the thermal block when present, then status
// and warnings.
std::string studyCsv(const std::vector<study::Axis>& axes, const std::vector<study::Point>& points) {
    const bool thermalColumns = isThermal(points);
    std::string t;
    for (const study::Axis& a : axes) t += csvText(a.item.text()) + ',';
    for (const ResultColumn& c : resultColumns())
        if (c.inSweepCsv) t += std::string(c.name) + ',';
    t += "OMOGR,OMEGAGR_rad_s,";
    if (thermalColumns) {
        t += "inlet_C,effective_C,outlet_C,viscosity_Pa_s,density_kg_m3,iterations,converged,";
        // Four columns for every name in thermal::kCheckNames, in that fixed order, so the rows
        // line up whichever checks a point carries.
        for (const char* name : thermal::kCheckNames) {
            for (const char* part : {"_value", "_limit", "_margin", "_ok"}) t += std::string(name) + part + ',';
        }
        t += "verdict,";
    }
    t += "status,warnings\n";
    for (const study::Point& p : points) {
        for (double v : p.values) t += csvNumber(v) + ',';
        for (const ResultColumn& c : resultColumns())
            if (c.inSweepCsv) t += (p.completed ? csvNumber(c.value(p.results)) : std::string()) + ',';
        for (double v : {p.OMOGR, p.OMEGAGR}) t += (p.completed ? csvNumber(v) : std::string()) + ',';
        if (thermalColumns) {
            // th is null for a point without a thermal state. converged is then false, so the
            // inlet and the four cells after it are empty.
            const study::ThermalState* th = p.thermal ? &*p.thermal : nullptr;
            const bool converged = th && th->converged;
            t += (th ? csvNumber(th->inletC) : std::string()) + ',';
            for (double v : {th ? th->effectiveC : 0.0, th ? th->outletC : 0.0, th ? th->viscosity : 0.0,
                             th ? th->density : 0.0})
                t += (converged ? csvNumber(v) : std::string()) + ',';
            // The iteration count and the converged flag are written for every thermal point,
            // converged or not, so an unconverged point still shows how far it got.
            t += (th ? std::to_string(th->iterations) : std::string()) + ',';
            t += (th ? boolText(th->converged) : std::string()) + ',';
            for (const char* name : thermal::kCheckNames) {
                // Looks up the point's check by name; if the name appears twice, the last match
                // wins. A check the point lacks leaves four empty cells.
                const thermal::Check* c = nullptr;
                if (th)
                    for (const thermal::Check& x : th->checks)
                        if (x.name == name) c = &x;
                if (c) {
                    t += csvNumber(c->value) + ',' + csvNumber(c->limit) + ',' + csvNumber(c->margin) + ',' +
                         boolText(c->ok) + ',';
                } else {
                    t += ",,,,";
                }
            }
            // The verdict is written only for a converged point.
            t += (converged ? std::string(th->allChecksOk ? "pass" : "fail") : std::string()) + ',';
        }
        std::string warnings;
        // Warnings are joined with "; ", so "a" and "b" become "a; b" in a single quoted cell.
        for (const std::string& w : study::warnings(p)) warnings += (warnings.empty() ? "" : "; ") + w;
        t += csvText(p.status) + ',' + csvText(warnings) + '\n';
    }
    return t;
}

json studyJson(std::string_view name8, const std::vector<study::Axis>& axes, const std::vector<study::Point>& points) {
    json items = json::array();
    for (const study::Axis& a : axes) {
        items.push_back({{"item", a.item.text()}, {"unit", a.item.item->unit}, {"values", a.values}});
    }
    const bool thermalColumns = isThermal(points);
    json list = json::array();
    for (const study::Point& p : points) {
        json o = json::object();
        // Each item's value is keyed by the item's text, for example "OBR", in the same order as
        // the axes.
        for (std::size_t i = 0; i < axes.size(); ++i) o[axes[i].item.text()] = p.values[i];
        o["status"] = p.status;
        o["completed"] = p.completed;
        for (const ResultColumn& c : resultColumns())
            o[std::string(c.name)] = p.completed ? json(c.value(p.results)) : json(nullptr);
        o["OMOGR"] = p.completed ? json(p.OMOGR) : json(nullptr);
        o["OMEGAGR_rad_s"] = p.completed ? json(p.OMEGAGR) : json(nullptr);
        if (p.thermal) {
            const study::ThermalState& th = *p.thermal;
            // Temperatures, properties and flows are null unless the balance converged. The
            // iteration count, the reason and the checks are always given.
            const auto number = [&](double v) { return th.converged ? json(v) : json(nullptr); };
            o["inlet_C"] = th.inletC;
            o["effective_C"] = number(th.effectiveC);
            o["outlet_C"] = number(th.outletC);
            o["viscosity_Pa_s"] = number(th.viscosity);
            o["density_kg_m3"] = number(th.density);
            o["iterations"] = th.iterations;
            o["converged"] = th.converged;
            o["reason"] = th.reason;
            o["checks"] = checksJson(th.checks);
            o["verdict"] = verdictJson(th.converged, th.allChecksOk);
            o["inflow_m3_s"] = number(th.inflow);
            o["side_leakage_m3_s"] = number(th.sideLeakage);
            o["heat_flow_m3_s"] = number(th.heatFlow);
            o["warnings"] = th.warnings;
            o["start_from_neighbour_C"] = th.inheritedStartC ? json(*th.inheritedStartC) : json(nullptr);
        } else if (thermalColumns) {
            for (const char* key : {"inlet_C", "effective_C", "outlet_C", "viscosity_Pa_s", "density_kg_m3",
                                    "iterations", "converged", "reason", "verdict"})
                o[key] = nullptr;
            o["checks"] = json::array();
            for (const char* key : {"inflow_m3_s", "side_leakage_m3_s", "heat_flow_m3_s"}) o[key] = nullptr;
            o["warnings"] = json::array();
            o["start_from_neighbour_C"] = nullptr;
        } else {
            o["warnings"] = study::warnings(p);
        }
        list.push_back(std::move(o));
    }
    return json{{"data_set", trimName(name8)}, {"items", std::move(items)}, {"points", std::move(list)}};
}

}  // namespace talwen::frontend
