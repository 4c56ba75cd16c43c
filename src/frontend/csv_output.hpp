// CSV cells and the coefficient tables over speed.
#pragma once

#include <string>
#include <vector>

#include "app/coefficient_table.hpp"
#include "app/study.hpp"

namespace talwen::frontend {

// A number as the shortest text that reads back to the same double.
std::string csvNumber(double v);

// A CSV cell: quoted when it holds a comma, a quote or a line break.
std::string csvText(const std::string& s);

// Which sign the coefficient table gives the stiffness and damping.
enum class CoefficientSign {
    Film,          // derivatives of the film force on the journal (as the reports)
    Rotordynamic,  // negated: k = -dF/dx, positive for a restoring film
};

// The coefficient table for rotordynamic programs: speed, K11 K12 K21 K22
// [N/m] and C11 C12 C21 C22 [N s/m], Kij the force in direction i per
// displacement in direction j, of the points computed at `speeds`
// (points[i] at speeds[i]). Points that did not complete have no row.
std::string coefficientsCsv(const std::vector<double>& speeds, const std::vector<study::Point>& points,
                            CoefficientSign sign);

// The coefficient table over speed in its frame (app/coefficient_table.hpp):
// comment lines beginning with "# " (data set, conditions, axes, rotation
// sense, sign, units), then the columns kCoefficientColumns and status, one
// row per speed at full precision; a speed that did not complete has empty
// coefficient cells and its status says why.
std::string coefficientTableCsv(const app::CoefficientTable& table, const std::vector<std::string>& about);

}  // namespace talwen::frontend
