#include "app/coefficient_table.hpp"

#include <cmath>

namespace talwen::app {

std::array<double, 8> coefficientRow(const FrameCoefficients& c) {
    return {c.k[0][0], c.k[0][1], c.k[1][0], c.k[1][1], c.c[0][0], c.c[0][1], c.c[1][0], c.c[1][1]};
}

namespace {

void add(CoefficientTable& t, double speed, bool completed, const std::string& status, const OperatingResults& r) {
    if (!completed) {
        t.missing.emplace_back(speed, status);
        return;
    }
    const double PI = 4.0 * std::atan(1.0);
    t.columns[0].push_back(speed);
    t.columns[1].push_back(PI * speed / 30.0);
    const std::array<double, 8> row = coefficientRow(inFrame(r.stiffness, r.damping, t.frame));
    for (std::size_t k = 0; k < row.size(); ++k) t.columns[k + 2].push_back(row[k]);
}

}  // namespace

CoefficientTable coefficientTable(const std::vector<double>& speeds, const std::vector<study::Point>& points,
                                  CoefficientFrame frame) {
    CoefficientTable t;
    t.frame = frame;
    for (std::size_t i = 0; i < points.size() && i < speeds.size(); ++i)
        add(t, speeds[i], points[i].completed, points[i].status, points[i].results);
    return t;
}

CoefficientTable coefficientTable(const std::vector<sweep::Point>& points, CoefficientFrame frame) {
    CoefficientTable t;
    t.frame = frame;
    for (const sweep::Point& p : points) add(t, p.speed, p.completed, p.status, p.results);
    return t;
}

std::vector<std::string> frameDescription(CoefficientFrame frame) {
    std::vector<std::string> lines{
        "axes: x at 0 deg, y at 90 deg of the bearing (the data set's angles; with y up, x points right), "
        "the shaft turning from x to y",
        "kij: force on the journal in direction i per displacement of the journal in direction j [N/m]; "
        "cij: per velocity [N s/m]; kxy = force x per displacement y",
    };
    if (frame == CoefficientFrame::Rotor) {
        lines.emplace_back("frame rotor: F = -k x - c dx/dt on the journal (k = -dF/dx, restoring film: "
                           "positive kxx, kyy); the reports' C11 = -kxx, C21 = -kyx, C12 = -kxy, D11 = -cxx ...");
    } else {
        lines.emplace_back("frame film: k = +dF/dx, the derivatives of the film force on the journal as the "
                           "reports print them (C11 = kxx, C21 = kyx, C12 = kxy, D11 = cxx ...)");
    }
    lines.emplace_back("frequency_rad_s = pi * speed_rpm / 30: synchronous coefficients, one operating point per speed");
    return lines;
}

std::vector<study::Point> speedPoints(const DataSet& ds, const std::vector<double>& speeds,
                                      const analysis::ExecutionContext& exec, const study::ThermalMode* thermal) {
    study::Axis axis;
    axis.item = items::parse("OBR");
    axis.values = speeds;
    return study::run(ds, {axis}, exec, thermal);
}

}  // namespace talwen::app
