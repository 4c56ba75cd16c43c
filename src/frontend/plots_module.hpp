// The pictures, from the picture module talwen_plots.so, loaded on the
// first picture asked for: runs without pictures never load the plotting
// library. Same contracts as plots/plots.hpp; a module that cannot be loaded
// is a std::runtime_error that says why.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/study.hpp"
#include "app/sweep.hpp"
#include "model/results.hpp"
#include "plots/window_plot.hpp"

namespace talwen::frontend {

std::vector<std::filesystem::path> writeRunPlots(const OperatingPoint& r, const std::string& name8,
                                                 const std::filesystem::path& dir);

std::vector<std::filesystem::path> writeSweepPlots(const std::vector<sweep::Point>& points,
                                                   sweep::Variable variable, const std::string& name8,
                                                   const std::filesystem::path& dir);

std::vector<std::filesystem::path> writeStudyPlots(const std::vector<study::Point>& points,
                                                   const std::vector<study::Axis>& axes, const std::string& name8,
                                                   const std::filesystem::path& dir);

std::vector<std::filesystem::path> writeThermalStudyPlots(const std::vector<study::Point>& points,
                                                          const std::vector<study::Axis>& axes,
                                                          const std::string& name8,
                                                          const std::filesystem::path& dir,
                                                          const plots::WindowLabels& labels);

}  // namespace talwen::frontend
