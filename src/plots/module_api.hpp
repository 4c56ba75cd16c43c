// The entry of the picture module (talwen_plots.so): the front end loads it
// on the first picture asked for and calls the pictures through this table.
// Module and executable are built together from one tree, so the table may
// pass C++ types; kModuleApiVersion guards against a stale module file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/study.hpp"
#include "app/sweep.hpp"
#include "model/results.hpp"
#include "plots/window_plot.hpp"

namespace talwen::plots {

inline constexpr int kModuleApiVersion = 2;

// The name of the function the module exports (extern "C").
inline constexpr const char* kModuleEntry = "talwen_plots_module";

struct ModuleApi {
    int version = kModuleApiVersion;
    std::vector<std::filesystem::path> (*writeRunPlots)(const OperatingPoint&, const std::string&,
                                                        const std::filesystem::path&) = nullptr;
    std::vector<std::filesystem::path> (*writeSweepPlots)(const std::vector<sweep::Point>&, sweep::Variable,
                                                          const std::string&,
                                                          const std::filesystem::path&) = nullptr;
    std::vector<std::filesystem::path> (*writeStudyPlots)(const std::vector<study::Point>&,
                                                          const std::vector<study::Axis>&, const std::string&,
                                                          const std::filesystem::path&) = nullptr;
    std::vector<std::filesystem::path> (*writeThermalStudyPlots)(const std::vector<study::Point>&,
                                                                 const std::vector<study::Axis>&,
                                                                 const std::string&, const std::filesystem::path&,
                                                                 const WindowLabels&) = nullptr;
};

using ModuleEntry = const ModuleApi* (*)();

}  // namespace talwen::plots
