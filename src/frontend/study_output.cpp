#include "frontend/study_output.hpp"

#include <cstdio>

#include "app/sweep.hpp"
#include "frontend/columns.hpp"
#include "frontend/csv_output.hpp"
#include "io/format.hpp"
#include "io/text.hpp"
#include "model/names.hpp"

namespace talwen::frontend {

namespace {

using json = nlohmann::ordered_json;

std::string rightAligned(const std::string& text, std::size_t width) {
    return text.size() >= width ? ' ' + text : std::string(width - text.size(), ' ') + text;
}

constexpr std::size_t kItemWidth = 13;

}  // namespace

std::string studyTable(const std::vector<study::Axis>& axes, const std::vector<study::Point>& points) {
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
        for (double v : p.values) t += rightAligned(input::shortestNumber(v), kItemWidth);
        const OperatingResults& s = p.results;
        if (p.completed) {
            t += report::format(
                R"~(1X, F5.4, 1X, F6.2, 1X, F6.2, 1X, E9.4, 1X, E9.4, 1X, E9.4, 1X, E9.4, 1X, E10.4, 2X, A)~",
                {s.eps, s.gamDeg, s.fiDeg, s.powerLoss, s.oilFlow, s.pmax, s.hmin, p.OMEGAGR, p.status});
        } else {
            t += "  " + p.status + '\n';
        }
    }
    return t;
}

std::string studyCsv(const std::vector<study::Axis>& axes, const std::vector<study::Point>& points) {
    std::string t;
    for (const study::Axis& a : axes) t += csvText(a.item.text()) + ',';
    for (const ResultColumn& c : resultColumns())
        if (c.inSweepCsv) t += std::string(c.name) + ',';
    t += "OMOGR,OMEGAGR_rad_s,status\n";
    for (const study::Point& p : points) {
        for (double v : p.values) t += csvNumber(v) + ',';
        for (const ResultColumn& c : resultColumns())
            if (c.inSweepCsv) t += (p.completed ? csvNumber(c.value(p.results)) : std::string()) + ',';
        for (double v : {p.OMOGR, p.OMEGAGR}) t += (p.completed ? csvNumber(v) : std::string()) + ',';
        t += csvText(p.status) + '\n';
    }
    return t;
}

json studyJson(std::string_view name8, const std::vector<study::Axis>& axes, const std::vector<study::Point>& points) {
    json items = json::array();
    for (const study::Axis& a : axes) {
        items.push_back({{"item", a.item.text()}, {"unit", a.item.item->unit}, {"values", a.values}});
    }
    json list = json::array();
    for (const study::Point& p : points) {
        json o = json::object();
        for (std::size_t i = 0; i < axes.size(); ++i) o[axes[i].item.text()] = p.values[i];
        o["status"] = p.status;
        o["completed"] = p.completed;
        for (const ResultColumn& c : resultColumns())
            o[std::string(c.name)] = p.completed ? json(c.value(p.results)) : json(nullptr);
        o["OMOGR"] = p.completed ? json(p.OMOGR) : json(nullptr);
        o["OMEGAGR_rad_s"] = p.completed ? json(p.OMEGAGR) : json(nullptr);
        list.push_back(std::move(o));
    }
    return json{{"data_set", trimName(name8)}, {"items", std::move(items)}, {"points", std::move(list)}};
}

}  // namespace talwen::frontend
