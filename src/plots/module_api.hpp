// The entry of the picture module (talwen_plots.so): the front end loads it
// on the first picture asked for and calls the pictures through this table.
// The pictures come back as SVG documents; the front end decides where they
// go (files, a report, Python). Module and executable are built together
// from one tree, so the table may pass C++ types; kModuleApiVersion guards
// against a stale module file.
#pragma once

#include <string>
#include <vector>

#include "app/study.hpp"
#include "app/sweep.hpp"
#include "model/results.hpp"
#include "plots/plots.hpp"
#include "plots/window_plot.hpp"

namespace talwen::plots {

inline constexpr int kModuleApiVersion = 3;

// The name of the function the module exports (extern "C").
inline constexpr const char* kModuleEntry = "talwen_plots_module";

struct ModuleApi {
    int version = kModuleApiVersion;
    std::vector<Picture> (*runPictures)(const OperatingPoint&, const std::string&) = nullptr;
    std::vector<Picture> (*sweepPictures)(const std::vector<sweep::Point>&, sweep::Variable,
                                          const std::string&) = nullptr;
    std::vector<Picture> (*studyPictures)(const std::vector<study::Point>&, const std::vector<study::Axis>&,
                                          const std::string&, const WindowLabels*) = nullptr;
};

using ModuleEntry = const ModuleApi* (*)();

}  // namespace talwen::plots
