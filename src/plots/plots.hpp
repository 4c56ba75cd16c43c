// Pictures of a run and of a sweep, written as SVG files: the pressure field
// of every wedge, the bearing seen along its axis, the orbit of the journal
// centre, and the charts of a sweep against speed or load.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/sweep.hpp"
#include "model/names.hpp"
#include "model/results.hpp"

namespace talwen::plots {

// The stem of the picture file names of a data set: the eight-character name
// without its trailing blanks ("PRZYKLAD", "AB 1" for "AB 1    "), so that
// different data sets never share a stem; "talwen" for an all-blank name.
inline std::string fileStem(std::string_view name8) {
    std::string stem = trimName(name8);
    return stem.empty() ? "talwen" : stem;
}

// One picture: an SVG document and what it shows.
struct Picture {
    std::string name;     // the end of its file name: "pressure_wedge2", "bearing", "sweep_film"
    std::string caption;  // what it shows, in words: "pressure field of wedge 2"
    std::string svg;      // the whole SVG document
};

// The file name of a picture of a data set: "<stem>_<name>.svg".
inline std::string fileName(std::string_view name8, const Picture& p) { return fileStem(name8) + "_" + p.name + ".svg"; }

// The pictures of a run, in this order:
//   pressure_wedge<N>  for each wedge N = 1 .. LKL: the pressure field as a
//                      map over angle and axial position, below it the
//                      mid-plane pressure and the film thickness against the
//                      angle;
//   bearing            the bore with its wedges and grooves seen along the
//                      axis, the sense of rotation, the journal centre, the
//                      place of the minimum film, the load and the carried
//                      load;
//   orbit              the orbit of the journal centre (and of the rotor
//                      centre when the run computed it) in the clearance
//                      circle.
// Safe to call from several threads (the pictures are drawn one at a time).
std::vector<Picture> runPictures(const OperatingPoint& r, const std::string& name8);

// The charts of a sweep against the swept speed or load: sweep_position
// (eccentricity, attitude angle), sweep_film (minimum film, peak pressure),
// sweep_losses (power loss, flow), sweep_stiffness, sweep_damping (the eight
// coefficients) and sweep_stability (stability limit and running speed, the
// onset of instability marked). Only completed points are drawn; the charts
// say how many points did not complete.
std::vector<Picture> sweepPictures(const std::vector<sweep::Point>& points, sweep::Variable variable,
                                   const std::string& name8);

}  // namespace talwen::plots
