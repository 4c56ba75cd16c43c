// The charts of a study over one or two data-set items (sweep --vary).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/study.hpp"

namespace talwen::plots {

// Writes into `dir` (created if needed) and returns, for a study of one or two
// items, the results of the completed points against the first item, one
// curve per value of the second item:
//   <stem>_study_film.svg       minimum film [µm]
//   <stem>_study_position.svg   eccentricity ratio
//   <stem>_study_stability.svg  stability limit over running speed OMEGAGR/ω
//                               (where the limit is a real speed)
//   <stem>_study_temperature.svg effective oil temperature [°C] (a thermal
//                               study, sweep --thermal)
// The charts say how many points did not complete. Throws
// std::invalid_argument for more than two axes, std::runtime_error when a
// file cannot be written.
std::vector<std::filesystem::path> writeStudyPlots(const std::vector<study::Point>& points,
                                                   const std::vector<study::Axis>& axes,
                                                   const std::string& name8, const std::filesystem::path& dir);

}  // namespace talwen::plots
