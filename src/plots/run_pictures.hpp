// The pictures of one run, drawn one file each (see writeRunPlots).
#pragma once

#include <filesystem>
#include <string>

#include "model/results.hpp"

namespace talwen::plots::detail {

std::filesystem::path wedgePicture(const OperatingPoint& r, const FilmField& w, const std::string& title,
                                   const std::filesystem::path& file);
std::filesystem::path bearingPicture(const OperatingPoint& r, const std::string& title,
                                     const std::filesystem::path& file);
std::filesystem::path orbitPicture(const OperatingPoint& r, const std::string& title,
                                   const std::filesystem::path& file);

}  // namespace talwen::plots::detail
