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

// Writes the run's pictures into `dir` (created if needed) and returns the
// files written, in this order:
//   <stem>_pressure_wedge<N>.svg  for each wedge N = 1 .. LKL: the pressure
//                                 field as a map over angle and axial position,
//                                 below it the mid-plane pressure and the film
//                                 thickness against the angle;
//   <stem>_bearing.svg            the bore with its wedges and grooves seen
//                                 along the axis, the journal centre, the load
//                                 and the carried-load directions;
//   <stem>_orbit.svg              the orbit of the journal centre (and of the
//                                 rotor centre when the run computed it) in
//                                 the clearance circle.
// Throws std::runtime_error (std::filesystem::filesystem_error included) when
// the folder or a file cannot be written. Safe to call from several threads.
std::vector<std::filesystem::path> writeRunPlots(const OperatingPoint& r, const std::string& name8,
                                                 const std::filesystem::path& dir);

// Writes the sweep charts into `dir` (created if needed) and returns the files
// written: <stem>_sweep_position.svg (eccentricity, attitude angle),
// _sweep_film.svg (minimum film, peak pressure), _sweep_losses.svg (power loss,
// flow), _sweep_stiffness.svg, _sweep_damping.svg (the eight coefficients) and
// _sweep_stability.svg (stability limit and running speed), all against the
// swept variable. Only completed points are drawn; the charts say how many
// points did not complete. Errors and threads as writeRunPlots.
std::vector<std::filesystem::path> writeSweepPlots(const std::vector<sweep::Point>& points,
                                                   sweep::Variable variable,
                                                   const std::string& name8,
                                                   const std::filesystem::path& dir);

}  // namespace talwen::plots
