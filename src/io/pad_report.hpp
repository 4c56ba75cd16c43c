// The report of a tilting-pad bearing, WYN/<name>.PAD: an English text with
// the journal's position, the totals, every pad and the coefficients, full
// and reduced. Fixed bores have no such report; their five reports stay as
// they are.
#pragma once

#include <string>
#include <string_view>

#include "model/data_set.hpp"
#include "model/tilting_pad_results.hpp"

namespace talwen::report {

std::string padReport(std::string_view name8, const DataSet& ds, const TiltingPadPoint& p);

}  // namespace talwen::report
