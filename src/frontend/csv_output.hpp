// Sweep results as CSV tables and as a table for the console.
#pragma once

#include <string>
#include <vector>

#include "app/coefficient_table.hpp"
#include "app/sweep.hpp"

namespace talwen::frontend {

// A number as the shortest text that reads back to the same double.
std::string csvNumber(double v);

// A CSV cell: quoted when it holds a comma, a quote or a line break.
std::string csvText(const std::string& s);

// The sweep table: a header naming the columns and their units, then one row
// per point. The results of a point that did not complete are empty cells;
// its status says why. The last column, warnings, holds kFilmAtFloor for a
// point whose film fell below HGRW in the final evaluation.
std::string sweepCsv(const std::vector<sweep::Point>& points);

// Which sign the coefficient table gives the stiffness and damping.
enum class CoefficientSign {
    Film,          // derivatives of the film force on the journal (as the reports)
    Rotordynamic,  // negated: k = -dF/dx, positive for a restoring film
};

// The coefficient table for rotordynamic programs: speed, K11 K12 K21 K22
// [N/m] and C11 C12 C21 C22 [N s/m], Kij the force in direction i per
// displacement in direction j. Points that did not complete have no row.
std::string coefficientsCsv(const std::vector<sweep::Point>& points, CoefficientSign sign);

// The coefficient table over speed in its frame (app/coefficient_table.hpp):
// comment lines beginning with "# " (data set, conditions, axes, rotation
// sense, sign, units), then the columns kCoefficientColumns, one row per
// completed speed at full precision.
std::string coefficientTableCsv(const app::CoefficientTable& table, const std::vector<std::string>& about);

// The sweep as a fixed-width table for the console (report digits).
std::string sweepTable(const std::vector<sweep::Point>& points);

}  // namespace talwen::frontend
