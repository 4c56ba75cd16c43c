// A data set written as text that the reader takes back to the same values:
// the heading lines in their places, every real as the shortest text that
// reads back to the same double.
#pragma once

#include <string>
#include <string_view>

#include "model/data_set.hpp"

namespace talwen::input {

// The text of a data set: `title` (one line; control characters become
// blanks) on line 1, the item names and units of each record in its heading
// lines, then records A .. H, the per-wedge records with LKL values each,
// and for a tilting-pad bearing (LKL = 0, NPAD ≥ 1) the pads block.
// Throws std::invalid_argument for a value that is not finite or LKL above
// the most wedges the reader takes.
std::string writeDataSet(const DataSet& ds, std::string_view title);

}  // namespace talwen::input
