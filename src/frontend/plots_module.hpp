// The pictures, from the picture module talwen_plots.so, loaded on the
// first picture asked for: runs without pictures never load the plotting
// library. Same contracts as plots/plots.hpp; a module that cannot be loaded
// is a std::runtime_error that says why.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/sweep.hpp"
#include "model/results.hpp"

namespace talwen::frontend {

std::vector<std::filesystem::path> writeRunPlots(const OperatingPoint& r, const std::string& name8,
                                                 const std::filesystem::path& dir);

std::vector<std::filesystem::path> writeSweepPlots(const std::vector<sweep::Point>& points,
                                                   sweep::Variable variable, const std::string& name8,
                                                   const std::filesystem::path& dir);

}  // namespace talwen::frontend
