// The bodies of the fuzz targets, shared by the libFuzzer programs and the
// test that replays every input once found to fail (regressions/). Each
// takes arbitrary bytes, runs them through the code under test and checks
// properties of what comes back: refused input is an InputError (or, for a
// range, std::invalid_argument), anything else throws PropertyFailure.
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/tilting_pad.hpp"
#include "app/sweep.hpp"
#include "film/viscosity.hpp"
#include "io/checks.hpp"
#include "io/memory.hpp"
#include "io/reader.hpp"
#include "io/trailer.hpp"
#include "model/constants.hpp"
#include "model/derived.hpp"
#include "model/names.hpp"

namespace talwen::fuzz {

struct PropertyFailure : std::logic_error {
    using std::logic_error::logic_error;
};

inline void require(bool ok, const char* what) {
    if (!ok) throw PropertyFailure(what);
}

inline bool sameData(const DataSet& a, const DataSet& b) {
    return a.WZ == b.WZ && a.ALFW == b.ALFW && a.EPS == b.EPS && a.GAM == b.GAM && a.TEMP == b.TEMP &&
           a.ETA == b.ETA && a.ILEP == b.ILEP && a.OBR == b.OBR && a.D == b.D && a.L == b.L && a.BR == b.BR &&
           a.CR == b.CR && a.LKL == b.LKL && a.FIPW == b.FIPW && a.FIKW == b.FIKW && a.XSW == b.XSW &&
           a.YSW == b.YSW && a.NPFI == b.NPFI && a.NPZ == b.NPZ && a.TOL == b.TOL && a.IMAX == b.IMAX &&
           a.DOKW == b.DOKW && a.ISOM == b.ISOM && a.DXY0 == b.DXY0 && a.IDRUK == b.IDRUK && a.PZW == b.PZW &&
           a.RO == b.RO && a.KPAR == b.KPAR && a.HGRW == b.HGRW && a.RA == b.RA && a.RB == b.RB &&
           a.KOM == b.KOM && a.KLA == b.KLA && a.FIO == b.FIO && a.RG == b.RG && a.MI == b.MI &&
           a.NPAD == b.NPAD && a.PADARC == b.PADARC && a.PIVOT == b.PIVOT && a.POFF == b.POFF &&
           a.PRELD == b.PRELD && a.PADJ == b.PADJ && a.NPFIP == b.NPFIP && a.PIVK == b.PIVK &&
           a.WHIRL == b.WHIRL;
}

// A tilting-pad bearing: each pad is a wedge the calculation can size, the
// arcs add up to at most a turn and no two pads lie over each other (beyond
// a rounding of the angles).
inline void tiltingPads(const DataSet& ds) {
    constexpr double kTurn = 2 * kPi;
    constexpr double kRounding = 1e-6;  // rad
    const auto turnAngle = [&](double a) {
        const double r = std::fmod(a, kTurn);
        return r < 0 ? r + kTurn : r;
    };
    std::vector<Wedge> pads;
    double arcs = 0;
    for (int k = 1; k <= ds.NPAD; ++k) {
        const Derived pad = derive(analysis::padWedge(ds, k, 0.0, 0.0, 0.0));
        const Wedge w = wedge(pad, 1);
        require(pad.geometry.wedgeCount == 1 && w.IFK - w.IFP + 1 == w.NFI && w.NFI >= 3 && w.DFI > 0,
                "each pad is a wedge with its lines");
        require(w.FIP + w.DFI > w.FIP && w.FIK - w.DFI < w.FIK, "a pad's grid lines lie apart");
        require(std::isfinite(pad.scales.force) && std::isfinite(pad.scales.pressure), "a pad's scales are finite");
        arcs += w.FIK - w.FIP;
        pads.push_back(w);
    }
    for (std::size_t k = 0; k < pads.size(); ++k) {
        for (std::size_t j = k + 1; j < pads.size(); ++j) {
            const Wedge &w = pads[k], &v = pads[j];
            const double a = turnAngle(w.FIP), b = turnAngle(v.FIP);
            for (int turn = -1; turn <= 1; ++turn) {
                const double low = std::max(a, b + kTurn * turn);
                const double high = std::min(a + (w.FIK - w.FIP), b + (v.FIK - v.FIP) + kTurn * turn);
                require(high - low < kRounding, "no two pads lie over each other");
            }
        }
    }
    require(arcs < kTurn + kRounding, "the pads' arcs add up to at most a turn");
}

// A data set's text: read, checked, derived; the trailer stamped onto it
// reads back to the same values and is stamped the same a second time.
inline void dataSet(std::string_view text) {
    input::ReadResult read;
    try {
        read = input::DANE(text, "DAN/FUZZ0001.DAN");
    } catch (const input::InputError&) {
        return;
    }
    require(read.end <= text.size(), "the end of record H lies within the text");

    const std::string once = input::stamp(text, read.end, "FUZZ0001");
    const input::ReadResult again = input::DANE(once, "stamped");
    require(sameData(read.data, again.data), "a stamped data set reads back to the same values");
    require(input::stamp(once, again.end, "FUZZ0001") == once, "stamping twice gives the same text");

    try {
        input::validate(read.data, "DAN/FUZZ0001.DAN");
    } catch (const input::InputError&) {
        return;
    }
    const double bytes = input::gridBytes(read.data);
    require(bytes > 0 && std::isfinite(bytes), "the grid needs a finite, positive amount of memory");
    try {
        input::checkMemory(read.data, std::uint64_t{1} << 26, "DAN/FUZZ0001.DAN", 4);
    } catch (const input::InputError&) {
    }
    input::plausibilityWarnings(read.data);

    if (read.data.NPAD > 0) {
        tiltingPads(read.data);
        return;
    }
    DataSet ds = read.data;
    if (ds.ILEP != 0) ds.ETA = film::LEPFUN(ds.TEMP, ds.ILEP);
    const Derived d = derive(ds);
    // What validate lets through is what the calculation can size and scale.
    require(d.grid.totalLines >= 3 * d.geometry.wedgeCount && d.grid.axialLines >= 3, "grid of at least 3 lines");
    require(std::isfinite(d.scales.force) && std::isfinite(d.scales.pressure) &&
                std::isfinite(d.scales.loadNumber) && std::isfinite(d.supply.pressure),
            "validated scales are finite");
    double turn = 0;
    for (int k = 1; k <= d.geometry.wedgeCount; ++k) {
        const auto K = static_cast<std::size_t>(k);
        const Wedge w = wedge(d, k);
        require(w.IFK - w.IFP + 1 == w.NFI && w.DFI > 0, "each wedge has its lines");
        require(w.FIP + w.DFI > w.FIP && w.FIK - w.DFI < w.FIK, "a wedge's grid lines lie apart");
        turn += (d.geometry.wedgeEnd[K] - d.geometry.wedgeStart[K]) + d.geometry.grooveWidth[K];
    }
    // Wedges and grooves go once around the bore.
    require(std::fabs(turn - 2 * kPi) < 1e-6, "wedges and grooves make one turn");
}

// Command-line texts: the first byte picks the parser, the rest is its text.
inline void commandLine(std::string_view input) {
    if (input.empty()) return;
    const char which = input.front();
    const std::string_view text = input.substr(1);
    switch (static_cast<unsigned char>(which) % 3) {
        case 0: {
            sweep::Range r;
            try {
                r = sweep::parseRange(sweep::Variable::Speed, text);
            } catch (const std::invalid_argument&) {
                return;
            }
            const std::vector<double> v = sweep::values(r);
            require(!v.empty() && v.size() <= sweep::kMaxPoints, "a range has 1 .. kMaxPoints values");
            require(v.front() == r.from, "a range starts at FROM");
            for (double x : v) require(std::isfinite(x), "range values are finite");
            break;
        }
        case 1: {
            std::string name8;
            try {
                name8 = input::paddedName(text);
            } catch (const input::InputError&) {
                return;
            }
            require(name8.size() == 8, "a padded name has eight characters");
            require(name8.find('/') == std::string::npos && name8.find("..") == std::string::npos,
                    "a padded name stays in its folder");
            input::checkName(name8, "again");
            require(name8.find_first_not_of(' ') != std::string::npos, "a name is not blank");
            require(input::paddedName(trimName(name8)) == name8, "padding the trimmed name gives the name");
            break;
        }
        default: {
            std::uint64_t bytes = 0;
            try {
                bytes = input::parseMemorySize(text);
            } catch (const input::InputError&) {
                return;
            }
            require(bytes >= 1 && bytes <= (std::uint64_t{1} << 62), "a memory size is 1 byte .. 4 EiB");
            require(!input::bytesText(static_cast<double>(bytes)).empty(), "a size can be shown");
            break;
        }
    }
}

}  // namespace talwen::fuzz
