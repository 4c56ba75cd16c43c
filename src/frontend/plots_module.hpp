// The pictures, from the picture module talwen_plots.so, loaded on the
// first picture asked for: runs without pictures never load the plotting
// library. The pictures come back as SVG documents (plots/plots.hpp); the
// front end writes them into a folder, a report or hands them to Python. A
// module that cannot be loaded is a std::runtime_error that says why.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/study.hpp"
#include "app/sweep.hpp"
#include "model/results.hpp"
#include "plots/plots.hpp"
#include "plots/window_plot.hpp"

namespace talwen::frontend {

std::vector<plots::Picture> runPictures(const OperatingPoint& r, const std::string& name8);

std::vector<plots::Picture> sweepPictures(const std::vector<sweep::Point>& points, sweep::Variable variable,
                                          const std::string& name8);

// `heatBalance`: the conditions and limits of a thermal study (nullptr for
// a study without the heat balance). A study of the speed or the load alone
// (OBR or WZ of `data`) without the heat balance gets the charts of
// sweepPictures against it.
std::vector<plots::Picture> studyPictures(const DataSet& data, const std::vector<study::Point>& points,
                                          const std::vector<study::Axis>& axes, const std::string& name8,
                                          const plots::WindowLabels* heatBalance);

// Writes each picture as <dir>/<stem>_<name>.svg (the folder created if
// needed) and returns the files written. Throws std::runtime_error naming
// the folder or file that cannot be written.
std::vector<std::filesystem::path> writePictures(const std::vector<plots::Picture>& pictures,
                                                 const std::string& name8, const std::filesystem::path& dir);

}  // namespace talwen::frontend
