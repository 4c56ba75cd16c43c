// The charts of a study over one or two data-set items (sweep --vary, sweep
// --thermal).
#pragma once

#include <string>
#include <vector>

#include "app/study.hpp"
#include "plots/plots.hpp"
#include "plots/window_plot.hpp"

namespace talwen::plots {

// For a study of one or two items, the results of the completed points
// against the first item, one curve per value of the second:
//   study_film       minimum film [µm]
//   study_position   eccentricity ratio
//   study_stability  stability limit over running speed OMEGAGR/ω (where the
//                    limit is a real speed)
// A thermal study (`heatBalance` given: its conditions and limits) names its
// charts thermal_study_film, _position, _stability, adds
// thermal_study_temperature (effective oil temperature [°C]) and, over two
// items, thermal_study_window (the safe operating window). The charts say
// how many points did not complete. Throws std::invalid_argument for more
// than two axes.
std::vector<Picture> studyPictures(const std::vector<study::Point>& points, const std::vector<study::Axis>& axes,
                                   const std::string& name8, const WindowLabels* heatBalance = nullptr);

}  // namespace talwen::plots
