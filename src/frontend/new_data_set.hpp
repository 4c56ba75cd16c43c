// `talwen new NAME`: writes a complete data set for a plain bearing with
// equally spaced axial grooves, its heading lines explaining every item and
// its unit in place, and the control file naming it when there is none.
#pragma once

#include <iosfwd>
#include <string>

#include "analysis/execution.hpp"

namespace CLI {
class App;
}

namespace talwen::frontend {

struct NewOptions {
    std::string directory = ".";  // -C: working directory (DAN/ and WYN/ are created in it)
    std::string name;             // data-set name, at most eight characters
    double diameter = 0.1;        // journal diameter D [m]
    double length = 0.05;         // bearing length L [m]
    double clearance = 1e-4;      // radial clearance CR [m]
    double speed = 3000;          // OBR [rpm]
    double load = 5000;           // WZ [N]; 0 = film force at the start position, no equilibrium search
    double loadAngle = 270;       // ALFW [deg]: 270 = downwards when 90 deg points up
    double viscosity = 0.02;      // ETA [Pa s]
    int grooves = 2;              // axial grooves = wedges, 1 .. 4
    double grooveAngle = 20;      // angular width of each groove [deg]
    // --tilting-pad: a tilting-pad bearing instead (the clearance is then the
    // assembled clearance c_b)
    bool tiltingPad = false;
    int pads = 5;                 // number of pads, 1 .. 12
    double padArc = 60;           // arc of each pad [deg]
    double pivotOffset = 0.5;     // fraction of the arc from the leading edge to the pivot
    double pivotStiffness = 0;    // radial stiffness of every pivot [N/m], 0 = rigid (no record K)
    double preload = 0.0;         // m = 1 - c_b/c_p
    bool loadOnPad = false;       // a pivot on the load line; else the load line midway between two
    bool loadBetweenPads = false;
};

// The text of the data set that `new` writes. Throws std::invalid_argument
// with a one-line reason for options that give no computable data set.
std::string newDataSetText(const NewOptions& o);

// Adds the `new` subcommand with its options to `app`.
CLI::App* addNewCommand(CLI::App& app, NewOptions& o);

// Writes DIR/DAN/<NAME>.DAN (the name filled up with blanks to eight
// characters, as the other commands look for it) and DIR/DAN/AANAZWA when
// there is none; creates DAN/ and WYN/. Refuses (status 2) to overwrite an
// existing data set. Returns the exit status.
// The new data set goes through the setup as any other (name, short name:
// a DAN/<name>.DAN without the blanks counts as existing, validate,
// plausibility warnings on `err`, the memory budget of `context`).
int newCommand(const NewOptions& o, const analysis::ExecutionContext& context, std::ostream& out, std::ostream& err);

}  // namespace talwen::frontend
