// Drawing the bore in clearance scale, shared by the pictures of a run.
#pragma once

#include <string>
#include <vector>

#include "model/derived.hpp"
#include "plots/canvas.hpp"

namespace talwen::plots::detail {

// Points of the arc of radius `radius` about (cx, cy) from angle a0 to a1 [rad].
void arc(double cx, double cy, double radius, double a0, double a1, std::vector<double>& x,
         std::vector<double>& y);

// An angle [deg] as a label.
std::string degrees(double deg);

// Half the width of the window that shows the bore: the clearance circle of
// the bush centre and the circles of every wedge's bore centre.
double boreReach(const Geometry& geo);

// Justification of a label beside a circle at angle `a`: away from the circle.
double outward(double a);

// The bore in clearance scale: each wedge is an arc of radius 1 (one radial
// clearance) about its own bore centre, the grooves are the gaps between.
// `strong` draws the wedges heavy and labels wedges and grooves.
void drawBore(Canvas& c, const Geometry& geo, bool strong);

}  // namespace talwen::plots::detail
