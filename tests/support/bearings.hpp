// The bearings the tests compute, built in one place: a small bearing of two
// grooves, tilting pads under a downward load, and the reference data sets
// as the reader gives them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "io/reader.hpp"
#include "model/data_set.hpp"
#include "support/workdir.hpp"

namespace talwen::testing {

// A small bearing of two wedges (10 .. 170 and 190 .. 350 deg, 16 intervals
// each, NPZ 4) under 5 kN that converges in a few steps.
inline DataSet plainBearing() {
    DataSet d;
    d.WZ = 5000;
    d.ALFW = 270;
    d.EPS = 0.5;
    d.GAM = 300;
    d.ETA = 0.02;
    d.OBR = 3000;
    d.D = 0.1;
    d.L = 0.05;
    d.BR = 0.04;
    d.CR = 1e-4;
    d.LKL = 2;
    d.FIPW = {0, 10, 190, 0, 0};
    d.FIKW = {0, 170, 350, 0, 0};
    d.NPFI = {0, 16, 16, 0, 0};
    d.NPZ = 4;
    d.TOL = 1e-5;
    d.IMAX = 3000;
    d.DOKW = 0.005;
    d.ISOM = 300;
    d.DXY0 = 0.05;
    d.PZW = 1e5;
    d.RO = 870;
    d.KPAR = 1;
    d.HGRW = 5e-6;
    d.RB = 0.5;
    d.KOM = 1;
    d.KLA = 1;
    d.RG = 1;
    return d;
}

// Equal pads around the bore, the pivots evenly spaced: with `loadOnPad` the
// first pivot lies on the load line (270 deg), else the load falls midway
// between two pivots.
struct PadLayout {
    int pads = 4;
    double arc = 80;  // deg
    double offset = 0.5;
    double preload = 0.3;
    bool loadOnPad = true;
    double lengthRatio = 0.5;  // L/D
    int NPFI = 32;             // intervals of each pad
    int NPZ = 8;
};

// A tilting-pad bearing of `layout` under a downward `load` [N].
inline DataSet tiltingPads(const PadLayout& layout, double load = 2500) {
    DataSet d;
    d.WZ = load;
    d.ALFW = 270;
    d.EPS = 0.2;
    d.GAM = 270;
    d.ETA = 0.02;
    d.OBR = 3000;
    d.D = 0.1;
    d.L = layout.lengthRatio * d.D;
    d.CR = 1e-4;
    d.LKL = 0;
    d.NPZ = layout.NPZ;
    d.TOL = 1e-7;
    d.IMAX = 20000;
    d.DOKW = 1e-6;
    d.ISOM = 100;
    d.DXY0 = 0.05;
    d.HGRW = 1e-8;
    d.NPAD = layout.pads;
    d.WHIRL = 1;
    const double first = layout.loadOnPad ? 270.0 : 270.0 - 180.0 / layout.pads;
    for (int k = 1; k <= layout.pads; ++k) {
        const auto K = static_cast<std::size_t>(k);
        d.PADARC[K] = layout.arc;
        d.POFF[K] = layout.offset;
        d.PRELD[K] = layout.preload;
        d.NPFIP[K] = layout.NPFI;
        d.PIVOT[K] = first + 360.0 * (k - 1) / layout.pads;
    }
    return d;
}

#ifdef TALWEN_TEST_DATA
// Reference data set `name` as the reader gives it.
inline DataSet referenceData(const std::string& name) {
    const auto file = std::filesystem::path(TALWEN_TEST_DATA) / "reference" / name / (name + ".DAN");
    return input::DANE(readFile(file), file.string()).data;
}
#endif

}  // namespace talwen::testing
