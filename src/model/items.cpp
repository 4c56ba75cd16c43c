/*
 * Catalogues every data-set item the input records carry and lets callers address each one by its
 * text. Each of the 45 entries in kItems is built by the constexpr helpers below. A helper fixes
 * the entry's record letter, its integer flag, whether it is plain, per wedge or per pad, and a
 * pointer to the DataSet member that stores it; chained calls then add the JSON name, report
 * group, display, accepted range and manual text. parse turns "NAME" or "NAME(k)" into a Ref,
 * realField and wholeField resolve a Ref to storage inside a DataSet, and get and set read and
 * write through them. position, count and present tell where an item sits in its record and how
 * many values of it a data set has, and manualTable prints the catalogue as a Markdown table.
 */
#include "model/items.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace talwen::items {

namespace {

using D = DataSet;

// An entry without its field: name, record, kind, index kind, unit, meaning.
constexpr Item plain(std::string_view name, char record, bool integer, Index index, std::string_view unit,
                     std::string_view meaning) {
    // perWedge and perPad both come from the one Index value, so an entry can never have both
    // flags set.
    Item i;
    i.name = name;
    i.record = record;
    i.integer = integer;
    i.perWedge = index == Index::PerWedge;
    i.perPad = index == Index::PerPad;
    i.unit = unit;
    i.meaning = meaning;
    return i;
}

// The entry with the field of DataSet that holds it.
template <class Field>
constexpr Item holding(Item i, Field Item::*slot, Field field) {
    // Stores a DataSet pointer-to-member in the matching pointer-to-member slot of Item, so one
    // template serves all six field kinds. The slot that is filled decides which branch realField
    // or wholeField takes later.
    i.*slot = field;
    return i;
}

// The six builders pair the integer flag and index kind with the member's type. A double member is
// a real plain item and an int member a whole one. A five-element array is a per-wedge table, and
// PadTable or the kMaxPads + 1 int array is a per-pad table. Because of this pairing, set can
// choose integer or real storage from the flag alone.
constexpr Item real(std::string_view name, char record, std::string_view unit, std::string_view meaning,
                    double D::*field) {
    return holding(plain(name, record, false, Index::Plain, unit, meaning), &Item::real, field);
}
constexpr Item whole(std::string_view name, char record, std::string_view unit, std::string_view meaning,
                     int D::*field) {
    return holding(plain(name, record, true, Index::Plain, unit, meaning), &Item::whole, field);
}
constexpr Item realTable(std::string_view name, char record, std::string_view unit, std::string_view meaning,
                         std::array<double, 5> D::*field) {
    return holding(plain(name, record, false, Index::PerWedge, unit, meaning), &Item::realTable, field);
}
constexpr Item wholeTable(std::string_view name, char record, std::string_view unit, std::string_view meaning,
                          std::array<int, 5> D::*field) {
    return holding(plain(name, record, true, Index::PerWedge, unit, meaning), &Item::wholeTable, field);
}
// Per-pad tables sit on record J unless a record is given; PIVK passes 'K'.
constexpr Item padTable(std::string_view name, std::string_view unit, std::string_view meaning, PadTable D::*field,
                        char record = 'J') {
    return holding(plain(name, record, false, Index::PerPad, unit, meaning), &Item::padTable, field);
}
constexpr Item padWholeTable(std::string_view name, std::string_view unit, std::string_view meaning,
                             std::array<int, kMaxPads + 1> D::*field) {
    return holding(plain(name, 'J', true, Index::PerPad, unit, meaning), &Item::padWholeTable, field);
}

// The upper bound of the open-ended ranges below.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The accepted values the checks refuse others with, in their words.
constexpr Range range(double low, double high, bool lowIncluded, bool highIncluded, bool even, std::string_view why,
                      Applies applies = Applies::Always) {
    Range r;
    r.low = low;
    r.high = high;
    r.lowIncluded = lowIncluded;
    r.highIncluded = highIncluded;
    r.even = even;
    r.why = why;
    r.applies = applies;
    return r;
}
// lowIncluded is false, so 0 itself is refused; the upper end is infinity, so there is no upper
// limit.
constexpr Range positive = range(0.0, kInf, false, true, false, "must be greater than 0");
// Closed at 2 and with the even flag set; its text is the one given when a grid count is refused.
constexpr Range evenIntervals = range(2.0, kInf, true, true, true,
                                      "must be an even number of at least 2 (Simpson's rule needs an even number of "
                                      "intervals)");
// The same lower bound as evenIntervals but without the even flag; IMAX uses it.
constexpr Range atLeastTwo = range(2.0, kInf, true, true, false, "must be at least 2");

// Display groups of the input tables of a report.
constexpr Display shown(std::string_view label, std::string_view symbol, std::string_view unit,
                        std::string_view engineering = {}, double factor = 1.0) {
    // factor takes the stored value to the engineering unit when one is given. WZ passes kN with
    // 1e-3, so a stored 25000 N is shown as 25 kN.
    Display d;
    d.label = label;
    d.symbol = symbol;
    d.unit = unit;
    d.engineering = engineering;
    d.factor = factor;
    return d;
}
// saidInWords and named change a copy and return it, so they nest inside shown(...) calls as in
// the entries below.
constexpr Display saidInWords(Display d) {
    d.inWords = true;
    return d;
}
constexpr Display named(Display d, std::string_view words, std::string_view symbol) {
    d.words = words;
    d.wordsSymbol = symbol;
    return d;
}

// Within one record, the order of the entries is the order in which position() numbers them and
// manualTable lists them. Moving an entry therefore renumbers it and every later item of its
// record.
constexpr std::array<Item, 45> kItems{{
    // Record A
    real("WZ", 'A', "N", "static load", &D::WZ)
        .withJson("WZ_N")
        .inGroup("Load and speed")
        .shown(named(shown("static load", "W", "N", "kN", 1e-3), "load", "W"))
        .documented({"external load on the bearing", "≥ 0 (see below)", "10² .. 10⁶"}),
    real("ALFW", 'A', "deg", "direction of the load", &D::ALFW)
        .withJson("ALFW_deg")
        .inGroup("Load and speed")
        .shown(named(shown("direction of the load", "α", "°"), "load direction", "α"))
        .documented({"direction of the load", "any", "270 (down)"}),
    real("EPS", 'A', "-", "start eccentricity ratio", &D::EPS)
        .withJson("EPS")
        .inGroup("Calculation")
        .shown(shown("start eccentricity ratio", "ε₀", "–"))
        .documented({"start value of the eccentricity ratio",
                     "the film at the start must be thicker than `HGRW` on every line", "0.3 .. 0.6"}),
    real("GAM", 'A', "deg", "start angle of the journal centre", &D::GAM)
        .withJson("GAM_deg")
        .inGroup("Calculation")
        .shown(named(shown("start angle of the journal centre", "γ₀", "°"), "start angle of the journal centre", "γ₀"))
        .documented({"start angle of the journal centre from the x axis (absolute)", "any", "`ALFW` + 30 .. 60"}),
    real("TEMP", 'A', "C", "oil temperature (viscosity law)", &D::TEMP)
        .withJson("TEMP_C")
        .inGroup("Oil and supply", 1)
        .shown(named(shown("oil temperature", "T", "°C"), "oil temperature", "T"))
        .documented({"oil temperature, used only when `ILEP` ≠ 0", "> 0 when `ILEP` ≠ 0", "40 .. 90"}),
    real("ETA", 'A', "Pa s", "dynamic viscosity (ILEP = 0)", &D::ETA)
        .withJson("ETA_Pa_s")
        .inGroup("Oil and supply", 1)
        .shown(named(shown("dynamic viscosity (ILEP = 0)", "η", "Pa·s", "mPa·s", 1e3), "viscosity", "η"))
        .documented({"dynamic viscosity, used when `ILEP` = 0", "> 0 when `ILEP` = 0", "0.005 .. 0.1"}),
    whole("ILEP", 'A', "-", "viscosity law: 0 = ETA, else oil law at TEMP", &D::ILEP)
        .withJson("ILEP")
        .inGroup("Oil and supply")
        .shown(saidInWords(shown("viscosity law", "ILEP", "–")))
        .documented({"0 = use `ETA`; 2 = oil law 2 from `TEMP`; any other = oil law 1 from `TEMP`", "integer", "0"}),
    // Record B
    real("OBR", 'B', "rpm", "speed", &D::OBR)
        .withJson("OBR_rpm")
        .inGroup("Load and speed")
        .shown(named(shown("speed", "n", "rpm"), "speed", "n"))
        .accepts(positive)
        .documented({"journal speed", "> 0", "500 .. 20000"}),
    real("D", 'B', "m", "journal diameter", &D::D)
        .withJson("D_m")
        .inGroup("Geometry")
        .shown(named(shown("journal diameter", "D", "m", "mm", 1e3), "journal diameter", "D"))
        .accepts(positive)
        .documented({"journal diameter", "> 0", "0.02 .. 0.5"}),
    real("L", 'B', "m", "bearing length", &D::L)
        .withJson("L_m")
        .inGroup("Geometry")
        .shown(named(shown("bearing length", "L", "m", "mm", 1e3), "bearing length", "L"))
        .accepts(positive)
        .documented({"bearing length (axial)", "> 0", "L/D = 0.3 .. 1"}),
    real("BR", 'B', "m", "axial length of the supply grooves", &D::BR)
        .withJson("BR_m")
        .inGroup("Geometry", 1)
        .shown(named(shown("axial length of the grooves", "b", "m", "mm", 1e3), "groove length", "b"))
        .documented({"axial length of the supply grooves", "0 ≤ `BR` ≤ `L`", "0.6 .. 0.8 · L"}),
    real("CR", 'B', "m", "radial clearance", &D::CR)
        .withJson("CR_m")
        .inGroup("Geometry")
        .shown(named(shown("radial clearance", "c", "m", "µm", 1e6), "radial clearance", "c"))
        .accepts(positive)
        .documented({"radial clearance (bore radius − journal radius)", "> 0", "0.5 .. 2 ‰ of D"}),
    whole("LKL", 'B', "-", "number of wedges", &D::LKL)
        .withJson("LKL")
        .inGroup("Geometry", 2, Applies::FixedBore)
        .shown(shown("number of wedges", "LKL", "–"))
        .documented({"number of wedges (= number of grooves); 0 = a tilting-pad bearing", "1 .. 4, or 0 with pads",
                     "2"}),
    // Records C, D, E: one value per wedge
    realTable("FIPW", 'C', "deg", "start angle of the wedge", &D::FIPW)
        .withJson("FIPW_deg")
        .shown(named(shown("start φ₁", "", "°"), "start angle of wedge", ""))
        .documented({"start angle of the wedge", "−720 .. 720", "10 (of `10 170 190 350`)"}),
    realTable("FIKW", 'C', "deg", "end angle of the wedge", &D::FIKW)
        .withJson("FIKW_deg")
        .shown(named(shown("end φ₂", "", "°"), "end angle of wedge", ""))
        .documented({"end angle of the wedge (may pass 360)", "> `FIPW`, −720 .. 720", "170"}),
    realTable("XSW", 'D', "CR", "bore-centre displacement x of the wedge", &D::XSW)
        .withJson("XSW")
        .shown(shown("bore centre x", "", "c"))
        .documented({"displacement x of the wedge's bore centre from the bearing centre", "not checked", "0"}),
    realTable("YSW", 'D', "CR", "bore-centre displacement y of the wedge", &D::YSW)
        .withJson("YSW")
        .shown(shown("bore centre y", "", "c"))
        .documented({"displacement y of the wedge's bore centre from the bearing centre", "not checked", "0"}),
    wholeTable("NPFI", 'E', "-", "circumferential grid intervals of the wedge", &D::NPFI)
        .withJson("NPFI")
        .shown(shown("grid intervals", "", ""))
        .accepts(evenIntervals)
        .documented({"grid intervals along the wedge", "even, ≥ 2", "2.5° a step"}),
    // Record F
    whole("NPZ", 'F', "-", "axial grid intervals of the half bush", &D::NPZ)
        .withJson("NPZ")
        .inGroup("Calculation")
        .shown(shown("axial grid intervals (half bush)", "NPZ", "–"))
        .accepts(evenIntervals)
        .documented({"grid intervals from the mid-plane to one bush edge (only the half bush is computed; the "
                     "bearing is symmetric)",
                     "even, ≥ 2", "16"}),
    real("TOL", 'F', "-", "relative tolerance of the pressure solvers", &D::TOL)
        .withJson("TOL")
        .inGroup("Calculation")
        .shown(shown("tolerance of the pressure solution", "TOL", "–"))
        .accepts(positive)
        .documented({"relative convergence tolerance of the pressure solvers", "> 0", "1e-5 .. 1e-6"}),
    whole("IMAX", 'F', "-", "sweep limit of one pressure solution", &D::IMAX)
        .withJson("IMAX")
        .inGroup("Calculation")
        .shown(shown("sweep limit of one pressure solution", "IMAX", "–"))
        .accepts(atLeastTwo)
        .documented({"sweep limit of the pressure solvers", "≥ 2", "3000 .. 20000"}),
    real("DOKW", 'F', "-", "equilibrium tolerance (fraction of the load)", &D::DOKW)
        .withJson("DOKW")
        .inGroup("Calculation")
        .shown(shown("equilibrium tolerance (of the load)", "DOKW", "–"))
        .accepts(range(0.0, kInf, false, true, false, "must be greater than 0", Applies::TiltingPads))
        .documented({"equilibrium tolerance: each component of load + film force below `DOKW`·load",
                     "> 0 (checked for tilting pads)", "1e-3 (1e-4 for validation)"}),
    whole("ISOM", 'F', "-", "limit of the equilibrium iterations", &D::ISOM)
        .withJson("ISOM")
        .inGroup("Calculation")
        .shown(shown("limit of equilibrium iterations", "ISOM", "–"))
        .documented({"limit of the equilibrium steps (film-force evaluations)", "not checked; ≥ 1", "300 .. 3000"}),
    real("DXY0", 'F', "CR", "first step of the equilibrium search", &D::DXY0)
        .withJson("DXY0")
        .inGroup("Calculation")
        .shown(shown("first step of the search", "DXY0", "c"))
        .documented({"first step of the journal-centre search", "not checked; > 0", "0.05"}),
    whole("IDRUK", 'F', "-", "0 = iteration rows on the console only", &D::IDRUK)
        .withJson("IDRUK")
        .documented({"0 = the iteration lines go to the console only; ≠ 0 = also to the `.SLD` report", "integer",
                     "0 or 1"}),
    // Record G
    real("PZW", 'G', "Pa", "supply pressure", &D::PZW)
        .withJson("PZW_Pa")
        .inGroup("Oil and supply", 2)
        .shown(named(shown("supply pressure", "p₀", "Pa", "MPa", 1e-6), "supply pressure", "p₀"))
        .documented({"oil supply pressure in the grooves (above ambient)", "not checked; ≥ 0", "0.5e5 .. 3e5"}),
    real("RO", 'G', "kg/m3", "oil density", &D::RO)
        .withJson("RO_kg_m3")
        .inGroup("Oil and supply", 1)
        .shown(named(shown("oil density", "ρ", "kg/m³"), "oil density", "ρ"))
        .documented({"oil density (enters only the groove flow)", "not checked; ≥ 0", "850 .. 900"}),
    real("KPAR", 'G', "-", "loss coefficient of the groove flow", &D::KPAR)
        .withJson("KPAR")
        .inGroup("Oil and supply", 2)
        .shown(shown("loss coefficient of the groove flow", "KPAR", "–"))
        .documented({"coefficient of the quadratic (inlet) pressure loss of the flow out of a groove; 0 = viscous "
                     "loss only",
                     "not checked; ≥ 0", "1"}),
    real("HGRW", 'G', "m", "floor of the film thickness", &D::HGRW)
        .withJson("HGRW_m")
        .inGroup("Oil and supply", 2)
        .shown(named(shown("floor of the film thickness", "HGRW", "m", "µm", 1e6), "floor of the film thickness",
                     "h floor"))
        .accepts(positive)
        .documented({"limit film thickness", "> 0", "1e-6, or 1 % of `CR`"}),
    // Record H
    real("RA", 'H', "-", "one-directional harmonic load (fraction of the static load)", &D::RA)
        .withJson("RA")
        .inGroup("Rotor and excitation (forced orbit)")
        .shown(shown("one-directional harmonic load", "RA", "× W"))
        .documented({"amplitude of a one-directional harmonic load, as a fraction of the static load `WZ`",
                     "not checked", "0"}),
    real("RB", 'H', "-", "rotating load (fraction of the static load)", &D::RB)
        .withJson("RB")
        .inGroup("Rotor and excitation (forced orbit)")
        .shown(shown("rotating load", "RB", "× W"))
        .documented({"amplitude of a rotating load (unbalance type), as a fraction of `WZ`; used when `RA` = 0",
                     "not checked", "0.1"}),
    real("KOM", 'H', "-", "takes the place of KLA when KLA = 0", &D::KOM)
        .withJson("KOM")
        .inGroup("Rotor and excitation (forced orbit)")
        .shown(shown("frequency ratio (used when KLA = 0)", "KOM", "–"))
        .documented({"load frequency / shaft speed, used in place of `KLA` when `KLA` = 0", "not checked", "1"}),
    real("KLA", 'H', "-", "excitation frequency / shaft angular speed", &D::KLA)
        .withJson("KLA")
        .inGroup("Rotor and excitation (forced orbit)")
        .shown(shown("excitation frequency / shaft speed", "KLA", "–"))
        .documented({"load frequency / shaft speed", "not checked", "1 (unbalance), 2 (misalignment)"}),
    real("FIO", 'H', "deg", "direction of the one-directional load", &D::FIO)
        .withJson("FIO_deg")
        .inGroup("Rotor and excitation (forced orbit)")
        .shown(shown("direction of the one-directional load", "FIO", "°"))
        .documented({"direction of the one-directional load", "any", "any"}),
    real("RG", 'H', "-", "rotor-mass factor of the forced orbit", &D::RG)
        .withJson("RG")
        .inGroup("Rotor and excitation (forced orbit)")
        .shown(shown("rotor-mass factor", "RG", "–"))
        .documented({"vibrating rotor mass / (`WZ`/g): 1 = the mass whose weight this bearing carries", "not checked",
                     "1"}),
    real("MI", 'H', "-", "rotor flexibility parameter, 0 = rigid rotor", &D::MI)
        .withJson("MI")
        .inGroup("Rotor and excitation (forced orbit)")
        .shown(shown("rotor flexibility (0 = rigid)", "MI", "–"))
        .documented({"rotor flexibility: static deflection of the shaft under the load `WZ`, in clearances `CR`; "
                     "0 = rigid rotor",
                     "not checked", "0 .. 5"}),
    // The pads block of a tilting-pad bearing: record I
    whole("NPAD", 'I', "-", "number of tilting pads (0 = a fixed bore)", &D::NPAD)
        .withJson("NPAD")
        .inGroup("Tilting pads", 0, Applies::TiltingPads)
        .shown(shown("number of pads", "NPAD", "–"))
        .defaultsTo(0)
        .documented({"number of pads", "1 .. 12", "4 or 5"}),
    real("WHIRL", 'I', "-", "whirl frequency / shaft speed of the reduced pad coefficients", &D::WHIRL)
        .withJson("WHIRL")
        .inGroup("Tilting pads", 0, Applies::TiltingPads)
        .shown(shown("whirl frequency of the reduced coefficients / shaft speed", "WHIRL", "–"))
        .accepts(range(0.0, kInf, true, true, false, "the whirl frequency ratio must be 0 or more"))
        .defaultsTo(1)
        .documented({"whirl frequency / shaft speed at which the journal's coefficients are reduced (1 = "
                     "synchronous)",
                     "≥ 0", "1"}),
    // record J: one line per pad
    padTable("PADARC", "deg", "arc of the pad", &D::PADARC)
        .withJson("PADARC_deg")
        .shown(shown("arc", "", "°"))
        .accepts(range(0.0, 360.0, false, false, false, "the arc must lie within 0 .. 360 deg"))
        .documented({"arc of pad k", "0 .. 360", "60 .. 80"}),
    padTable("PIVOT", "deg", "angle of the pad's pivot", &D::PIVOT)
        .withJson("PIVOT_deg")
        .shown(shown("pivot", "", "°"))
        .accepts(range(-720.0, 720.0, true, true, false, "angles must lie within -720 .. 720 deg"))
        .documented({"angle of its pivot, in the one frame of every angle (from x towards y)", "−720 .. 720",
                     "`ALFW` ± 180/`NPAD`"}),
    padTable("POFF", "-", "pivot offset, fraction of the arc from the leading edge", &D::POFF)
        .withJson("POFF")
        .shown(shown("pivot offset", "", "–"))
        .accepts(range(0.0, 1.0, true, true, false,
                  "the pivot offset is a fraction of the arc from the leading edge: 0 .. 1"))
        .documented({"pivot offset: fraction of the arc from the leading edge (0.5 centre pivot, 0.6 a common "
                     "offset)",
                     "0 .. 1", "0.5 .. 0.6"}),
    padTable("PRELD", "-", "preload of the pad, 1 - CR/(pad clearance)", &D::PRELD)
        .withJson("PRELD")
        .shown(shown("preload", "m", "–"))
        .accepts(range(0.0, 1.0, true, false, false, "the preload must lie within 0 .. 1 (1 excluded)"))
        .documented({"preload m = 1 − c_b/c_p, c_p the machined pad clearance", "0 ≤ m < 1", "0 .. 0.5"}),
    padTable("PADJ", "kg m2", "moment of inertia of the pad about its pivot", &D::PADJ)
        .withJson("PADJ_kg_m2")
        .shown(shown("moment of inertia", "J", "kg·m²"))
        .accepts(range(0.0, kInf, true, false, false, "the moment of inertia must be 0 or more"))
        .documented({"mass moment of inertia of the pad about its pivot (dynamics only)", "≥ 0", "0 .. 0.1"}),
    padWholeTable("NPFIP", "-", "circumferential grid intervals of the pad", &D::NPFIP)
        .withJson("NPFIP")
        .shown(shown("grid intervals", "", ""))
        .accepts(evenIntervals)
        .documented({"grid intervals along the pad (even)", "even, ≥ 2", "1.25° a step"}),
    // record K, optional: rigid pivots without it
    padTable("PIVK", "N/m", "radial stiffness of the pad's pivot, 0 = rigid", &D::PIVK, 'K')
        .withJson("PIVK_N_m")
        .shown(shown("pivot stiffness", "k", "N/m", "MN/m", 1e-6))
        .accepts(range(0.0, kInf, true, false, false, "the pivot stiffness must be 0 (rigid) or more"))
        .optionalWith(0)
        .documented({"radial stiffness of the pivot of pad k along its pivot line; 0 = rigid", "≥ 0",
                     "0 (rigid), 1e8 .. 1e10"}),
}};

// Every rejection ends here as std::invalid_argument with the offending text quoted. For example,
// parse("FIPW(0)") gives "item 'FIPW(0)': the wedge number must be 1 .. " followed by kMaxWedges.
// Because it is [[noreturn]], callers continue as if their check had passed.
[[noreturn]] void refuse(std::string_view text, std::string_view why) {
    throw std::invalid_argument("item '" + std::string(text) + "': " + std::string(why));
}

// A unit as the manual writes it.
std::string_view manualUnit(std::string_view unit) {
    // Maps the ASCII unit spellings of the catalogue to the typographic ones of the manual; any
    // other unit, such as "m" or "deg", passes through unchanged.
    if (unit == "-") return "–";
    if (unit == "C") return "°C";
    if (unit == "Pa s") return "Pa·s";
    if (unit == "kg/m3") return "kg/m³";
    if (unit == "kg m2") return "kg·m²";
    return unit;
}

}  // namespace

// A view of the static catalogue, valid for the whole run.
std::span<const Item> all() { return kItems; }

// An exact, case-sensitive linear search over the entries. The pointer points into kItems, and an
// unknown name gives nullptr instead of throwing.
const Item* find(std::string_view name) {
    for (const Item& i : kItems)
        if (i.name == name) return &i;
    return nullptr;
}

// Rebuilds the text that parse accepts: "FIPW(2)" or "PADARC(3)" for an indexed item, the bare
// name otherwise, and an empty string for a Ref without an item.
std::string Ref::text() const {
    if (!item) return {};
    std::string t(item->name);
    if (item->indexed()) t += "(" + std::to_string(wedge) + ")";
    return t;
}

int position(const Ref& ref) {
    int before = 0;     // items of the record before this one
    int perWedge = 0;   // per-wedge items of the record
    bool seen = false;
    for (const Item& i : kItems) {
        // Only items of the same record count. before stops growing once the Ref's own entry is
        // reached, while perWedge keeps counting to the end of the catalogue.
        if (i.record != ref.item->record) continue;
        if (&i == ref.item) seen = true;
        if (!seen) ++before;
        if (i.indexed()) ++perWedge;
    }
    // A plain item's number does not depend on ref.wedge, so a Ref with index 0 is numbered
    // correctly.
    if (!ref.item->indexed()) return before + 1;
    return perWedge * (ref.wedge - 1) + before + 1;
}

// Gives how many values of the item a data set holds. For an indexed item this is LKL or NPAD,
// clamped so that a negative count gives 0 and a count above kMaxWedges or kMaxPads gives that
// limit; a plain item gives 1.
int count(const DataSet& ds, const Item& item) {
    switch (item.index()) {
        case Index::PerWedge: return std::clamp(ds.LKL, 0, kMaxWedges);
        case Index::PerPad: return std::clamp(ds.NPAD, 0, kMaxPads);
        case Index::Plain: break;
    }
    return 1;
}

// True when the Ref's index lies within the data set's current LKL or NPAD; plain items are always
// present. Only the upper end is compared, because parse keeps indices at 1 or more. With LKL = 2,
// FIPW(3) is not present.
bool present(const DataSet& ds, const Ref& ref) {
    if (ref.item->perPad) return ref.wedge <= ds.NPAD;
    return !ref.item->perWedge || ref.wedge <= ds.LKL;
}

// Accepts NAME or NAME(k), with k in decimal digits and no spaces. The name before '(' must match
// a catalogue entry exactly. An indexed item must carry an index and a plain one must not.
Ref parse(std::string_view text) {
    Ref ref;
    const std::size_t open = text.find('(');
    // Without '(' open is npos, and substr takes the whole text as the name.
    const std::string_view name = text.substr(0, open);
    ref.item = find(name);
    if (!ref.item) refuse(text, "no such data-set item");
    if (open == std::string_view::npos) {
        if (ref.item->perWedge) refuse(text, "a per-wedge item needs its wedge, e.g. " + std::string(name) + "(1)");
        if (ref.item->perPad) refuse(text, "a per-pad item needs its pad, e.g. " + std::string(name) + "(1)");
        return ref;
    }
    if (!ref.item->indexed()) refuse(text, "not a per-wedge item");
    // Pad indices run up to kMaxPads and wedge indices up to kMaxWedges.
    const int most = ref.item->perPad ? kMaxPads : kMaxWedges;
    if (text.back() != ')') refuse(text, "expected NAME(WEDGE)");
    // The digits lie between '(' and the final ')'. For "FIPW(12)", open is 4 and the length is 8
    // − 4 − 2 = 2, which gives "12"; for "FIPW()" it is 0.
    const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), ref.wedge);
    // Refuses an empty index, text that is not a number, characters after the number such as "2 "
    // and values outside 1 .. most. A leading minus sign parses but then fails the lower bound.
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size() || ref.wedge < 1 ||
        ref.wedge > most) {
        refuse(text, std::string(ref.item->perPad ? "the pad number" : "the wedge number") + " must be 1 .. " +
                         std::to_string(most));
    }
    return ref;
}

// Returns the double the Ref names. ref.wedge indexes a per-wedge or per-pad table and is ignored
// for a plain item; nullptr means the item is stored as an integer. The index is not checked here,
// so the Ref must come from parse or carry an index in range.
double* realField(DataSet& ds, const Ref& ref) {
    const Item& i = *ref.item;
    const auto k = static_cast<std::size_t>(ref.wedge);
    if (i.real) return &(ds.*i.real);
    if (i.realTable) return &(ds.*i.realTable)[k];
    if (i.padTable) return &(ds.*i.padTable)[k];
    return nullptr;
}

// The integer counterpart of realField; it gives nullptr for an item stored as a double.
int* wholeField(DataSet& ds, const Ref& ref) {
    const Item& i = *ref.item;
    const auto k = static_cast<std::size_t>(ref.wedge);
    if (i.whole) return &(ds.*i.whole);
    if (i.wholeTable) return &(ds.*i.wholeTable)[k];
    if (i.padWholeTable) return &(ds.*i.padWholeTable)[k];
    return nullptr;
}

double get(const DataSet& ds, const Ref& ref) {
    // The const_cast only reuses the pointer lookups; nothing is written through d.
    DataSet& d = const_cast<DataSet&>(ds);  // read only
    if (const double* r = realField(d, ref)) return *r;
    // Reached only for integer items, whose value is widened to double. It relies on every entry
    // having a field, which each builder above sets through holding.
    return *wholeField(d, ref);
}

// Writes value into the item's storage. An integer item refuses a value that is not integral or
// does not fit in an int. A real value is stored as given, with no range check in this function.
void set(DataSet& ds, const Ref& ref, double value) {
    if (ref.item->integer) {
        // NaN fails the trunc comparison and ±infinity fails the bounds, so both are refused. For
        // NPZ, 16.0 is stored as 16, while 2.5 gives "item 'NPZ': '2.5' is not an integer".
        if (!(std::trunc(value) == value && value >= INT_MIN && value <= INT_MAX)) {
            std::array<char, 32> buf{};
            // to_chars without a format writes the shortest text that reads back to the same
            // double, so the message shows 2.5 and not a padded form.
            const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
            refuse(ref.text(), "'" + std::string(buf.data(), r.ptr) + "' is not an integer");
        }
        *wholeField(ds, ref) = static_cast<int>(value);
        return;
    }
    *realField(ds, ref) = value;
}

// Builds the manual's Markdown table for the records whose letters appear in records; "AB", for
// example, selects records A and B. Rows follow catalogue order, and the last three columns come
// from each item's documented text.
std::string manualTable(std::string_view records) {
    std::string t = "| record | # | item | unit | meaning | accepted | typical |\n|---|---|---|---|---|---|---|\n";
    for (const Item& i : kItems) {
        if (records.find(i.record) == std::string_view::npos) continue;
        // An indexed item is numbered by its first index. A plain item uses index 0, which
        // position ignores.
        const Ref first{&i, i.indexed() ? 1 : 0};
        std::string name(i.name);
        std::string number = std::to_string(position(first));
        if (i.perWedge) name += "(NKL)";
        if (i.perPad) name += "(k)";
        // per wedge or per pad: the numbers of the first two, "1, 3, …"
        if (i.indexed()) number += ", " + std::to_string(position(Ref{&i, 2})) + ", …";
        // manualUnit gives the printed unit. FIPW, for example, becomes the row "| C | 1, 3, … |
        // `FIPW(NKL)` | deg | …".
        t += "| " + std::string(1, i.record) + " | " + number + " | `" + name + "` | " +
             std::string(manualUnit(i.unit)) + " | " + std::string(i.manual.meaning) + " | " +
             std::string(i.manual.accepted) + " | " + std::string(i.manual.typical) + " |\n";
    }
    return t;
}

}  // namespace talwen::items
