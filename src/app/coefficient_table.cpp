/*
 * Builds the table of film coefficients over speed. speedPoints runs a one-axis study over OBR at
 * the given speeds, and coefficientTable turns the returned points into ten parallel columns plus
 * a status and a completion flag per speed. frameDescription supplies the text lines that state
 * the frame the values are in, and coefficientRow fixes the order of the eight coefficient
 * columns.
 */
#include "app/coefficient_table.hpp"

#include <cmath>
#include <limits>

namespace talwen::app {

std::array<double, 8> coefficientRow(const FrameCoefficients& c) {
    return {c.k[0][0], c.k[0][1], c.k[1][0], c.k[1][1], c.c[0][0], c.c[0][1], c.c[1][0], c.c[1][1]};
}

CoefficientTable coefficientTable(const std::vector<double>& speeds, const std::vector<study::Point>& points,
                                  CoefficientFrame frame) {
    CoefficientTable t;
    t.frame = frame;
    // π as 4·atan(1), for the angular frequency below: 3000 rpm gives π·3000/30 ≈ 314.16 rad/s.
    const double PI = 4.0 * std::atan(1.0);
    // Stops at the shorter of the two vectors, so a surplus speed or point gets no row and every
    // column keeps the same length.
    for (std::size_t i = 0; i < points.size() && i < speeds.size(); ++i) {
        const study::Point& p = points[i];
        t.columns[0].push_back(speeds[i]);
        t.columns[1].push_back(PI * speeds[i] / 30.0);
        std::array<double, 8> row;
        // A point that did not complete keeps eight NaN coefficients; its speed, frequency and
        // status are still filled in.
        row.fill(std::numeric_limits<double>::quiet_NaN());
        if (p.completed) row = coefficientRow(inFrame(p.results.stiffness, p.results.damping, frame));
        // The eight values fill columns 2 to 9, after speed and frequency, in coefficientRow's
        // order.
        for (std::size_t k = 0; k < row.size(); ++k) t.columns[k + 2].push_back(row[k]);
        t.status.push_back(p.status);
        t.completed.push_back(p.completed);
    }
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
