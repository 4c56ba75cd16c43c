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
// OMEGAGR and the status (with "(film at the floor HGRW)" where the film
// fell below HGRW). A thermal study
// (points with a heat balance) prints EPS, HMIN, GM, QC, PMAX, OMEGAGR, the
// effective and outlet temperatures, the viscosity, the number of
// calculations, the verdict ("pass", or "fail:" and the failing checks) and
// the status.
std::string studyTable(const std::vector<study::Axis>& axes, const std::vector<study::Point>& points);

// One row per point: the varied items by name ("OBR", "FIPW(2)"), the result
// columns (resultColumns() but the film force), OMOGR, OMEGAGR_rad_s,
// status, warnings (study::warnings, "; " between two); every value at full
// precision, empty result cells for a point that did not complete. A thermal
// study adds, before the status: inlet_C, effective_C, outlet_C,
// viscosity_Pa_s, density_kg_m3, iterations, converged, then for each check
// <name>_value, _limit, _margin, _ok, and the verdict ("pass" or "fail").
std::string studyCsv(const std::vector<study::Axis>& axes, const std::vector<study::Point>& points);

// {"data_set", "items": [{"item", "unit", "values"}], "points": [{<item>: value
// ..., "status", "completed", <result columns>, "OMOGR", "OMEGAGR_rad_s",
// "warnings": [study::warnings]}]}. A thermal study adds to each point
// "inlet_C", "effective_C", "outlet_C", "viscosity_Pa_s", "density_kg_m3",
// "iterations", "converged", "reason", "checks" (as `talwen thermal --json`),
// "verdict", the flows and its "warnings" (of the heat balance).
nlohmann::ordered_json studyJson(std::string_view name8, const std::vector<study::Axis>& axes,
                                 const std::vector<study::Point>& points);

}  // namespace talwen::frontend
