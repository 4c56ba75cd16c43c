// The limits a data set must keep before the calculation starts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "io/input_error.hpp"
#include "model/data_set.hpp"

namespace talwen::input {

// Most intervals of one wedge (NPFI) or of the half bush (NPZ): far beyond
// any memory budget, and low enough that no count of grid lines overflows.
inline constexpr int kMaxGridIntervals = 1000000;

// Refuses a data set that the model cannot compute, before any calculation:
// throws InputError whose message names the record, the item, its value and
// the limit. Besides the limits of each value: a groove longer than the
// bearing, wedges longer than a turn, overlapping or out of order, grid
// sizes beyond kMaxGridIntervals, and derived scales that are not finite.
// A tilting-pad bearing (LKL = 0 with pads) is checked by
// validateTiltingPads.
void validate(const DataSet& ds, std::string_view label);

// Refuses a tilting-pad bearing that the model cannot compute: the common
// items as for a fixed bore (viscosity, speed, sizes, grid, tolerances) and
// the pads: an arc within 0 .. 360 deg, a pivot offset within 0 .. 1, a
// preload within 0 .. 1 (1 excluded), a moment of inertia of 0 or more, an
// even grid, the pads one after another around the bore without overlapping,
// a whirl ratio of 0 or more.
void validateTiltingPads(const DataSet& ds, std::string_view label);

// Values that are possible but most often a typing or unit mistake, one
// message each (naming the value and its usual range), for standard error.
std::vector<std::string> plausibilityWarnings(const DataSet& ds);

}  // namespace talwen::input
