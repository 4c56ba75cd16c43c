// The outputs of a study over any items (sweep --vary): the printed table,
// the CSV and the JSON document, the varied items as leading columns.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/study.hpp"

namespace talwen::frontend {

// The table: the varied items, then EPS, GAM, FI, GM, QC, PMAX, HMIN,
// OMEGAGR and the status in the notation of the sweep table.
std::string studyTable(const std::vector<study::Axis>& axes, const std::vector<study::Point>& points);

// One row per point: the varied items by name ("OBR", "FIPW(2)"), the result
// columns of the sweep CSV, OMOGR, OMEGAGR_rad_s, status; every value at full
// precision, empty result cells for a point that did not complete.
std::string studyCsv(const std::vector<study::Axis>& axes, const std::vector<study::Point>& points);

// {"data_set", "items": [{"item", "unit", "values"}], "points": [{<item>: value
// ..., "status", "completed", <result columns>, "OMOGR", "OMEGAGR_rad_s"}]}.
nlohmann::ordered_json studyJson(std::string_view name8, const std::vector<study::Axis>& axes,
                                 const std::vector<study::Point>& points);

}  // namespace talwen::frontend
