// The pictures of one run, drawn one document each (see runPictures).
#pragma once

#include <string>

#include "model/results.hpp"

namespace talwen::plots::detail {

std::string wedgePicture(const OperatingPoint& r, const FilmField& w, const std::string& title);
std::string bearingPicture(const OperatingPoint& r, const std::string& title);
std::string orbitPicture(const OperatingPoint& r, const std::string& title);
// A tilting-pad bearing (r.tiltingPads): the pads at their tilt with their pressure.
std::string padsPicture(const OperatingPoint& r, const std::string& title);

// Where the film is thinnest: the wedge, the angle [rad] and the film [m].
struct ThinnestFilm {
    int wedge = 0;
    double angle = 0;
    double film = 0;
};
ThinnestFilm thinnestFilm(const OperatingPoint& r);

}  // namespace talwen::plots::detail
