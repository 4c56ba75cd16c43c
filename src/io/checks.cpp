#include "io/checks.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <tuple>

#include "film/viscosity.hpp"
#include "io/item_values.hpp"
#include "io/memory.hpp"
#include "io/text.hpp"
#include "model/bearing_type.hpp"
#include "model/constants.hpp"
#include "model/derived.hpp"
#include "model/items.hpp"
#include "model/plausibility.hpp"

namespace talwen::input {

namespace {

std::string indexed(std::string_view name, int k) { return std::string(name) + "(" + std::to_string(k) + ")"; }

// The accepted range the registry gives one value, for a bearing of that type.
void checkRange(const DataSet& ds, std::string_view label, const items::Ref& ref, BearingType type) {
    const items::Range& r = ref.item->range;
    if (!r.checked() || (r.applies == items::Applies::TiltingPads && type != BearingType::TiltingPads)) return;
    const double v = items::get(ds, ref);
    if (r.accepts(v)) return;
    const std::string shown = ref.item->integer ? std::to_string(static_cast<int>(v)) : shortestNumber(v);
    throw InputError(itemPlace(label, ref) + " = " + shown + ": " + std::string(r.why));
}

// The ranges of every value of the records `records`, record by record.
void checkRanges(const DataSet& ds, std::string_view label, std::string_view records, BearingType type) {
    for (const char record : records) {
        int entries = 0;
        for (const items::Item& i : items::all())
            if (i.record == record) entries = items::count(ds, i);
        items::forEachInRecord(record, entries, [&](const items::Ref& ref) { checkRange(ds, label, ref, type); });
    }
}

// The ranges of one wedge's (pad's) values of the records `records`.
void checkEntryRanges(const DataSet& ds, std::string_view label, std::string_view records, int entry,
                      BearingType type) {
    for (const items::Item& i : items::all())
        if (records.find(i.record) != std::string_view::npos) checkRange(ds, label, {&i, entry}, type);
}

// The axial length of the supply grooves lies within the bush.
void checkGroove(const DataSet& ds, std::string_view label) {
    const auto refuse = [&](std::string_view why) {
        throw InputError(std::string(label) + ": record B item 4 (BR) = " + shortestNumber(ds.BR) + ": " +
                         std::string(why));
    };
    if (ds.BR < 0) refuse("the groove length must not be negative");
    if (ds.BR > ds.L) {
        refuse("the groove is longer than the bearing length L = " + shortestNumber(ds.L) + " (record B item 3)");
    }
}

// Degrees in [0, 360).
double turnAngle(double deg) {
    const double a = std::fmod(deg, 360.0);
    return a < 0 ? a + 360.0 : a;
}

// Angles are compared with a tolerance far above the rounding of numbers
// written with a few decimals (292.022 - 652.022 is -360.00000000000006 in
// binary) and far below any groove or overlap one would mean: a wedge that
// ends where the next begins, or a turn later, meets it.
constexpr double kAngleTolerance = 1e-9;  // degrees

// The angle from `from` forward to `to` around the bore, in [0, 360); gaps
// within the tolerance of a whole turn are the groove of width 0.
double forwardGap(double from, double to) {
    const double gap = turnAngle(to - from);
    return gap > 360.0 - kAngleTolerance ? 0.0 : gap;
}

// A wedge or pad from `startDeg` to `endDeg` laid with `intervals` grid
// intervals, as the calculation lays it (radians, step (end - start) / n):
// the step is a normal number and the lines next to either edge are angles
// of their own. A narrower arc (a few 1e-14 deg) would put lines on one
// angle, and the film over it is no film at all.
bool linesApart(double startDeg, double endDeg, int intervals) {
    const double FIP = startDeg * kDeg, FIK = endDeg * kDeg;
    const double DFI = (FIK - FIP) / intervals;
    return DFI > 0 && std::isnormal(DFI) && FIP + DFI > FIP && FIK - DFI < FIK;
}

// The wedges lie around the bore one after another, in the order given, none
// longer than a turn and none over another: grooves lie between them.
void checkWedgeLayout(const DataSet& ds, std::string_view label) {
    const int n = ds.LKL;
    const auto at = [](const std::array<double, 5>& a, int k) { return a[static_cast<std::size_t>(k)]; };
    const auto span = [&](int k) { return at(ds.FIKW, k) - at(ds.FIPW, k); };
    const auto wedgeText = [&](int k) {
        return "wedge " + std::to_string(k) + " (" + shortestNumber(at(ds.FIPW, k)) + " .. " +
               shortestNumber(at(ds.FIKW, k)) + " deg)";
    };
    const auto refuse = [&](const std::string& why) { throw InputError(std::string(label) + ": record C: " + why); };
    constexpr double kMaxAngle = 720.0;

    for (int k = 1; k <= n; ++k) {
        for (const auto& [name, item, angle] : {std::tuple{"FIPW", 2 * k - 1, at(ds.FIPW, k)},
                                                std::tuple{"FIKW", 2 * k, at(ds.FIKW, k)}}) {
            if (!(std::fabs(angle) <= kMaxAngle)) {
                throw InputError(std::string(label) + ": record C item " + std::to_string(item) + " (" +
                                 indexed(name, k) + ") = " + shortestNumber(angle) + ": angles must lie within -" +
                                 shortestNumber(kMaxAngle) + " .. " + shortestNumber(kMaxAngle) + " deg");
            }
        }
        if (!std::isfinite(span(k)) || span(k) > 360.0 + kAngleTolerance) {
            refuse(wedgeText(k) + " spans " + shortestNumber(span(k)) + " deg, more than a full turn of 360 deg");
        }
    }
    for (int i = 1; i <= n; ++i) {
        for (int j = i + 1; j <= n; ++j) {
            const double a = turnAngle(at(ds.FIPW, i)), b = turnAngle(at(ds.FIPW, j));
            for (int turn = -1; turn <= 1; ++turn) {
                const double low = std::max(a, b + 360.0 * turn);
                const double high = std::min(a + span(i), b + span(j) + 360.0 * turn);
                if (high - low > kAngleTolerance) {
                    refuse(wedgeText(i) + " and " + wedgeText(j) + " overlap by " + shortestNumber(high - low) +
                           " deg; each wedge must end before the next one starts");
                }
            }
        }
    }
    // No overlap: in the order given, each groove (from the end of the
    // previous wedge to the start of this one) must be the nearest gap, or
    // the grooves would cover other wedges.
    for (int k = 1; k <= n; ++k) {
        const int prev = k == 1 ? n : k - 1;
        const double end = at(ds.FIKW, prev);
        const double gap = forwardGap(end, at(ds.FIPW, k));
        // The groove is measured from the angles as given, with at most one
        // turn added: a wedge given a turn later would make it a turn wider.
        // Within the tolerance of 0 (or of -360, a turn before) it is the
        // groove of width 0.
        double groove = at(ds.FIPW, k) - end;
        // A start a hair before the end of the previous wedge (two spellings
        // of one angle) would make the groove between them a whole turn.
        if (groove < 0.0 && groove >= -kAngleTolerance) {
            refuse(wedgeText(k) + " starts " + shortestNumber(-groove) + " deg before the end of " +
                   wedgeText(prev) + ", which would make the groove between them a full turn; give the end of " +
                   "the one and the start of the other the same angle");
        }
        if (groove < -kAngleTolerance) groove += 360.0;
        if (std::fabs(groove) <= kAngleTolerance) groove = 0.0;
        if (groove < 0.0 || groove > 360.0 - kAngleTolerance || std::fabs(groove - gap) > 1e-6) {
            refuse(wedgeText(k) + " does not start within one turn after the end of " + wedgeText(prev) +
                   "; give the angles of the wedges within one turn of each other");
        }
        for (int m = 1; m <= n; ++m) {
            if (m == k || m == prev) continue;
            if (forwardGap(end, at(ds.FIPW, m)) < gap - kAngleTolerance) {
                refuse("the wedges are not in order around the bore: after " + wedgeText(prev) + " comes " +
                       wedgeText(m) + ", not wedge " + std::to_string(k) +
                       "; list them in the order they follow one another");
            }
        }
    }
}

// Grid sizes beyond any memory: refused before a count of lines could
// overflow (the memory budget itself is checked by checkMemory).
// The pads of a tilting-pad bearing (records I, J): each with an arc, a
// pivot inside it, a preload below 1 and an even grid, lying around the
// bore one after another in the order given without overlapping.
void checkPads(const DataSet& ds, std::string_view label) {
    const auto at = [](const PadTable& a, int k) { return a[static_cast<std::size_t>(k)]; };
    const auto refuse = [&](int k, int item, const std::string& name, const std::string& value, std::string_view why) {
        throw InputError(std::string(label) + ": record J item " + std::to_string(6 * (k - 1) + item) + " (" +
                         indexed(name, k) + ") = " + value + ": " + std::string(why));
    };
    checkRanges(ds, label, "I", BearingType::TiltingPads);
    double total = 0.0;
    for (int k = 1; k <= ds.NPAD; ++k) {
        checkEntryRanges(ds, label, "JK", k, BearingType::TiltingPads);
        const double arc = at(ds.PADARC, k);
        if (!(arc > kAngleTolerance)) {
            refuse(k, 1, "PADARC", shortestNumber(arc), "a pad must span more than " + shortestNumber(kAngleTolerance) + " deg");
        }
        total += arc;
        const int n = ds.NPFIP[static_cast<std::size_t>(k)];
        if (n > kMaxGridIntervals) refuse(k, 6, "NPFIP", std::to_string(n), "more grid intervals than can be computed");
        const double leading = at(ds.PIVOT, k) - at(ds.POFF, k) * arc;
        if (!linesApart(leading, leading + arc, n)) {
            refuse(k, 1, "PADARC", shortestNumber(arc),
                   "the arc is too narrow for its " + std::to_string(n) + " grid intervals (" + indexed("NPFIP", k) +
                       "): its grid lines would fall on one angle");
        }
    }
    if (total > 360.0 + 1e-9) {
        throw InputError(std::string(label) + ": record J: the pads' arcs add up to " + shortestNumber(total) +
                         " deg, more than a turn");
    }
    // Pad k + 1 starts where pad k ends or later (in the direction of
    // rotation), the last ends before the first starts a turn later: then
    // the gaps between the pads and the arcs add up to exactly one turn.
    const auto lead = [&](int k) { return at(ds.PIVOT, k) - at(ds.POFF, k) * at(ds.PADARC, k); };
    const auto trail = [&](int k) { return lead(k) + at(ds.PADARC, k); };
    double around = total;
    int worst = 1;
    double worstGap = -1.0;
    for (int k = 1; k <= ds.NPAD; ++k) {
        const int next = k == ds.NPAD ? 1 : k + 1;
        double gap = turnAngle(lead(next) - trail(k));
        if (gap > 360.0 - 1e-9) gap = 0.0;  // pads that meet
        if (ds.NPAD == 1) gap = 360.0 - total;
        around += gap;
        if (gap > worstGap) {
            worstGap = gap;
            worst = k;
        }
    }
    if (std::fabs(around - 360.0) > 1e-6) {
        const int next = worst == ds.NPAD ? 1 : worst + 1;
        throw InputError(std::string(label) + ": record J: the pads overlap or are not in order around the bore "
                         "(pad " + std::to_string(worst) + " with its pivot at " + shortestNumber(at(ds.PIVOT, worst)) +
                         " deg is followed by pad " + std::to_string(next) + " at " + shortestNumber(at(ds.PIVOT, next)) +
                         " deg): give the pads in the direction of rotation, one after another, none over another");
    }
}

void checkGridSize(const DataSet& ds, std::string_view label) {
    const auto refuse = [&](char record, int item, const std::string& name, int v) {
        throw InputError(std::string(label) + ": record " + record + " item " + std::to_string(item) + " (" + name +
                         ") = " + std::to_string(v) + ": more than " + std::to_string(kMaxGridIntervals) +
                         " intervals; the grid would need " + bytesText(gridBytes(ds)));
    };
    for (int k = 1; k <= ds.LKL; ++k) {
        const int v = ds.NPFI[static_cast<std::size_t>(k)];
        if (v > kMaxGridIntervals) refuse('E', k, indexed("NPFI", k), v);
    }
    if (ds.NPZ > kMaxGridIntervals) refuse('F', 1, "NPZ", ds.NPZ);
}

// Every scale the calculation divides by or multiplies with must be finite:
// values at the ends of the number range (OBR = 1e308) give infinities that
// would run through the whole calculation.
void checkDerived(const DataSet& input, std::string_view label) {
    DataSet ds = input;
    if (ds.ILEP != 0) ds.ETA = film::LEPFUN(ds.TEMP, ds.ILEP);
    const Derived d = derive(ds);
    struct Quantity {
        const char* name;
        double value;
        const char* from;
    };
    const Quantity quantities[] = {
        {"OMEGA (angular speed)", d.scales.angularSpeed, "OBR"},
        {"ETA (viscosity)", d.scales.viscosity, "ETA, TEMP, ILEP"},
        {"WLUZ (clearance ratio 2*CR/D)", d.geometry.clearanceRatio, "CR, D"},
        {"ZL (L/D)", d.geometry.lengthRatio, "L, D"},
        {"RBL (BR/L)", d.geometry.grooveLengthRatio, "BR, L"},
        {"F0 (force unit L*D*ETA*OMEGA/WLUZ^2)", d.scales.force, "L, D, ETA, OBR, CR"},
        {"P0 (pressure unit ETA*OMEGA/WLUZ^2)", d.scales.pressure, "ETA, OBR, CR, D"},
        {"SOZ (load number WZ/F0)", d.scales.loadNumber, "WZ, L, D, ETA, OBR, CR"},
        {"PZ (supply pressure PZW/P0)", d.supply.pressure, "PZW, ETA, OBR, CR, D"},
        {"REM (inertia number of the groove flow)", d.supply.inertiaNumber, "RO, OBR, CR, ETA"},
        {"HGR (film floor HGRW/CR)", d.supply.filmFloor, "HGRW, CR"},
        {"WXG (groove force x)", d.supply.grooveForceX, "PZW, BR, L, D, FIPW, FIKW"},
        {"WYG (groove force y)", d.supply.grooveForceY, "PZW, BR, L, D, FIPW, FIKW"},
        {"GM factor (power loss unit)", d.scales.powerLoss, "OBR, D, L, ETA, CR"},
        {"QC factor (flow unit)", d.scales.flow, "L, D, OBR, CR"},
        {"stiffness unit", d.scales.stiffness, "OBR, L, ETA, CR, D"},
        {"damping unit", d.scales.damping, "L, ETA, CR, D"},
    };
    for (const Quantity& q : quantities) {
        if (!std::isfinite(q.value)) {
            throw InputError(std::string(label) + ": the derived quantity " + q.name + " = " +
                             shortestNumber(q.value) + " is not a finite number; it comes from " + q.from +
                             ": check their values and units");
        }
    }
}

}  // namespace

// What the reader cannot read, a data set made elsewhere (a study, the
// Python module) cannot hold either: every real item of the wedges and of
// the pads the data set has.
static void checkReadableValues(const DataSet& ds, std::string_view label) {
    for (const items::Item& item : items::all()) {
        if (item.integer) continue;
        for (int k = 1; k <= items::count(ds, item); ++k) {
            const items::Ref ref{&item, item.indexed() ? k : 0};
            checkItemValue(label, ref, items::get(ds, ref));
        }
    }
}

void validateTiltingPads(const DataSet& ds, std::string_view label) {
    checkReadableValues(ds, label);
    const auto refuse = [&](char record, int item, const std::string& name, const std::string& value,
                            std::string_view why) {
        throw InputError(std::string(label) + ": record " + record + " item " + std::to_string(item) + " (" + name +
                         ") = " + value + ": " + std::string(why));
    };
    if (bearingTypeOf(ds) != BearingType::TiltingPads || ds.NPAD > kMaxPads) {
        throw InputError(std::string(label) + ": not a tilting-pad bearing: it needs LKL = 0 (record B item 6) and "
                         "1 .. " + std::to_string(kMaxPads) + " pads in the block after record H");
    }
    if (ds.ILEP == 0) {
        if (!(ds.ETA > 0)) refuse('A', 6, "ETA", shortestNumber(ds.ETA), "must be greater than 0");
    } else if (!(ds.TEMP > 0) || !(film::LEPFUN(ds.TEMP, ds.ILEP) > 0)) {
        refuse('A', 5, "TEMP", shortestNumber(ds.TEMP), "the oil law gives no positive viscosity at this temperature");
    }
    checkRanges(ds, label, "B", BearingType::TiltingPads);
    if (ds.NPZ > kMaxGridIntervals) {
        refuse('F', 1, "NPZ", std::to_string(ds.NPZ),
               "must be an even number of at least 2 (Simpson's rule needs an even number of intervals)");
    }
    checkRanges(ds, label, "FG", BearingType::TiltingPads);
    checkPads(ds, label);
    checkDerived(ds, label);
}

namespace {

// A fixed bore: its wedges one after another around the bore, each with an
// even grid, and a groove within the bush.
void validateFixedBore(const DataSet& ds, std::string_view label) {
    const auto refuse = [&](char record, int item, const std::string& name, const std::string& value,
                            std::string_view why) {
        throw InputError(std::string(label) + ": record " + record + " item " + std::to_string(item) + " (" + name +
                         ") = " + value + ": " + std::string(why));
    };
    if (ds.LKL < 1 || ds.LKL > kMaxWedges) {
        refuse('B', 6, "LKL", std::to_string(ds.LKL),
               "the number of wedges must be from 1 to " + std::to_string(kMaxWedges));
    }

    for (int k = 1; k <= ds.LKL; ++k) {
        const auto K = static_cast<std::size_t>(k);
        if (!(ds.FIKW[K] > ds.FIPW[K])) {
            refuse('C', 2 * k, indexed("FIKW", k), shortestNumber(ds.FIKW[K]),
                   "the wedge must end beyond its start angle " + indexed("FIPW", k) + " = " + shortestNumber(ds.FIPW[K]));
        }
        // Narrower than the tolerance the layout allows wedges to overlap
        // by, a wedge could lie within another one.
        if (!(ds.FIKW[K] - ds.FIPW[K] > kAngleTolerance)) {
            refuse('C', 2 * k, indexed("FIKW", k), shortestNumber(ds.FIKW[K]),
                   "the wedge from " + indexed("FIPW", k) + " = " + shortestNumber(ds.FIPW[K]) + " spans only " +
                       shortestNumber(ds.FIKW[K] - ds.FIPW[K]) + " deg; a wedge must span more than " +
                       shortestNumber(kAngleTolerance) + " deg");
        }
    }
    checkRanges(ds, label, "CDEFGH", BearingType::FixedBore);

    checkGroove(ds, label);
    checkWedgeLayout(ds, label);
    checkGridSize(ds, label);
    for (int k = 1; k <= ds.LKL; ++k) {
        const auto K = static_cast<std::size_t>(k);
        if (!linesApart(ds.FIPW[K], ds.FIKW[K], ds.NPFI[K])) {
            refuse('C', 2 * k, indexed("FIKW", k), shortestNumber(ds.FIKW[K]),
                   "the wedge from " + indexed("FIPW", k) + " = " + shortestNumber(ds.FIPW[K]) +
                       " is too narrow for its " + std::to_string(ds.NPFI[K]) + " grid intervals (" +
                       indexed("NPFI", k) + "): its grid lines would fall on one angle");
        }
    }
    checkDerived(ds, label);
}

// The checks of each bearing type, beyond the items every bearing has.
constexpr ByBearingType<void (*)(const DataSet&, std::string_view)> kValidate{{validateFixedBore,
                                                                               validateTiltingPads}};

}  // namespace

void validate(const DataSet& ds, std::string_view label) {
    const auto refuse = [&](char record, int item, const std::string& name, const std::string& value,
                            std::string_view why) {
        throw InputError(std::string(label) + ": record " + record + " item " + std::to_string(item) + " (" + name +
                         ") = " + value + ": " + std::string(why));
    };

    checkReadableValues(ds, label);

    if (ds.ILEP == 0) {
        if (!(ds.ETA > 0)) refuse('A', 6, "ETA", shortestNumber(ds.ETA), "must be greater than 0");
    } else {
        if (!(ds.TEMP > 0)) {
            refuse('A', 5, "TEMP", shortestNumber(ds.TEMP),
                   "must be greater than 0 C when the viscosity comes from the oil law (ILEP = " +
                       std::to_string(ds.ILEP) + ")");
        }
        const double eta = film::LEPFUN(ds.TEMP, ds.ILEP);
        if (!(eta > 0)) {
            refuse('A', 5, "TEMP", shortestNumber(ds.TEMP),
                   "the oil law ILEP = " + std::to_string(ds.ILEP) + " gives the viscosity ETA = " + shortestNumber(eta) +
                       ", which must be greater than 0");
        }
    }
    checkRanges(ds, label, "AB", bearingTypeOf(ds));
    kValidate[ds](ds, label);
}

namespace {

// A computed value or a limit, to six digits: "3", "0.0002".
std::string roughNumber(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

}  // namespace

std::vector<std::string> plausibilityWarnings(const DataSet& ds) {
    std::vector<std::string> out;
    const auto range = [](const plausible::Range& r, std::string_view unit) {
        return "the usual range is " + roughNumber(r.low) + " .. " + roughNumber(r.high) + std::string(unit);
    };
    const double ratio = 2.0 * ds.CR / ds.D;
    if (!plausible::kClearanceRatio.contains(ratio)) {
        out.push_back("the clearance ratio 2*CR/D = " + roughNumber(ratio) + " (CR = " + shortestNumber(ds.CR) +
                      " m, D = " + shortestNumber(ds.D) + " m): " + range(plausible::kClearanceRatio, "") +
                      "; check units: CR is in metres");
    }
    if (!plausible::kDiameter.contains(ds.D)) {
        out.push_back("D = " + shortestNumber(ds.D) + " m: " + range(plausible::kDiameter, " m") +
                      "; check units: D is in metres");
    }
    const double lengthRatio = ds.L / ds.D;
    if (!plausible::kLengthRatio.contains(lengthRatio)) {
        out.push_back("L/D = " + roughNumber(lengthRatio) + " (L = " + shortestNumber(ds.L) + " m): " +
                      range(plausible::kLengthRatio, "") + "; check units: L and D are in metres");
    }
    const double eta = ds.ILEP == 0 ? ds.ETA : film::LEPFUN(ds.TEMP, ds.ILEP);
    if (!plausible::kViscosity.contains(eta)) {
        out.push_back((ds.ILEP == 0 ? "the viscosity ETA = " + shortestNumber(eta)
                                    : "the oil law ILEP = " + std::to_string(ds.ILEP) + " at TEMP = " +
                                          shortestNumber(ds.TEMP) + " C gives the viscosity " +
                                          roughNumber(eta)) +
                      " Pa*s: " + range(plausible::kViscosity, " Pa*s") + "; check units: ETA is in Pa*s, not mPa*s");
    }
    if (!plausible::kSpeed.contains(ds.OBR)) {
        out.push_back("the speed OBR = " + shortestNumber(ds.OBR) + " rpm: " + range(plausible::kSpeed, " rpm") +
                      "; check units: OBR is in revolutions per minute");
    }
    if (ds.HGRW >= ds.CR) {
        out.push_back("the film floor HGRW = " + shortestNumber(ds.HGRW) + " m is not below the clearance CR = " +
                      shortestNumber(ds.CR) + " m: every film thinner than HGRW is raised to it, usually a small "
                      "part of CR");
    }
    return out;
}

}  // namespace talwen::input
