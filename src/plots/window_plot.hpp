// The safe operating window of a thermal study over two items: which points
// pass every design check at the temperature of their heat balance, and
// which check fails elsewhere.
#pragma once

#include <string>
#include <vector>

#include "app/study.hpp"

namespace talwen::plots {

// Texts under the title: the conditions of the heat balance ("inlet 40 °C,
// ISO VG 46 ...") and the limits of the checks.
struct WindowLabels {
    std::string conditions;
    std::string limits;
};

// What a point of the window shows.
struct WindowCell {
    enum class Kind { Pass, Fail, NotConverged, NotComputed };
    Kind kind = Kind::NotComputed;
    unsigned failed = 0;  // bit i: check thermal::kCheckNames[i] failed
};
WindowCell windowCell(const study::Point& p);

// The legend text of a cell: "all checks pass", "film too thin + oil too
// hot", "temperature not converged", "refused or aborted".
std::string windowText(const WindowCell& c);

// The window of a thermal study of two items: a map over the first item
// (across) and the second (up), one cell per point coloured by what it
// shows, the safe region outlined, a legend of the kinds present with their
// numbers of points. Throws std::invalid_argument for a study of another
// number of items.
std::string windowPicture(const std::vector<study::Point>& points, const std::vector<study::Axis>& axes,
                          const std::string& name8, const WindowLabels& labels);

}  // namespace talwen::plots
