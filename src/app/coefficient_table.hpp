// The eight coefficients of the film over speed, in the frame a rotor
// program takes (model/coefficient_frame.hpp): one row per speed,
// isothermal or at each speed's operating temperature, with the status of
// its point (a speed that did not complete has no coefficients, and says
// why). `sweep --speed ... --coefficients` and the Python module's
// coefficient_table build their tables here.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/study.hpp"
#include "model/coefficient_frame.hpp"

namespace talwen::app {

// The columns of the table, in order: the speed [rpm], its angular frequency
// pi n / 30 [rad/s], stiffness [N/m] and damping [N s/m], first index the
// force, second the motion.
inline constexpr std::array<std::string_view, 10> kCoefficientColumns = {
    "speed_rpm", "frequency_rad_s", "kxx", "kxy", "kyx", "kyy", "cxx", "cxy", "cyx", "cyy"};

// The column that follows them: the status of the speed's point
// ("completed", or why it did not complete).
inline constexpr std::string_view kStatusColumn = "status";

struct CoefficientTable {
    CoefficientFrame frame = CoefficientFrame::Rotor;
    // One entry per column of kCoefficientColumns, one value per speed: NaN
    // in the eight coefficients of a speed that did not complete.
    std::array<std::vector<double>, kCoefficientColumns.size()> columns;
    std::vector<std::string> status;  // one per speed
    std::vector<bool> completed;      // one per speed
};

// The table of points computed at `speeds` (points[i] at speeds[i]).
CoefficientTable coefficientTable(const std::vector<double>& speeds, const std::vector<study::Point>& points,
                                  CoefficientFrame frame);

// The eight values of a row: kxx, kxy, kyx, kyy, cxx, cxy, cyx, cyy.
std::array<double, 8> coefficientRow(const FrameCoefficients& c);

// Lines that state the frame: axes, rotation sense, sign, units (no line ends).
std::vector<std::string> frameDescription(CoefficientFrame frame);

// The speeds [rpm] as a one-axis study over OBR, computed with `exec` (the
// heat balance of each speed when `thermal` is given; see study::run).
std::vector<study::Point> speedPoints(const DataSet& ds, const std::vector<double>& speeds,
                                      const analysis::ExecutionContext& exec, const study::ThermalMode* thermal);

}  // namespace talwen::app
