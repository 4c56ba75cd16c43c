#include "model/items.hpp"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace talwen::items {

namespace {

using D = DataSet;

constexpr Item real(std::string_view name, char record, std::string_view unit, std::string_view meaning,
                    double D::*field) {
    return Item{name, record, false, false, false, unit, meaning, field, nullptr, nullptr, nullptr};
}
constexpr Item whole(std::string_view name, char record, std::string_view unit, std::string_view meaning,
                     int D::*field) {
    return Item{name, record, true, false, false, unit, meaning, nullptr, field, nullptr, nullptr};
}
constexpr Item realTable(std::string_view name, char record, std::string_view unit, std::string_view meaning,
                         std::array<double, 5> D::*field) {
    return Item{name, record, false, true, false, unit, meaning, nullptr, nullptr, field, nullptr};
}
constexpr Item wholeTable(std::string_view name, char record, std::string_view unit, std::string_view meaning,
                          std::array<int, 5> D::*field) {
    return Item{name, record, true, true, false, unit, meaning, nullptr, nullptr, nullptr, field};
}
constexpr Item padTable(std::string_view name, std::string_view unit, std::string_view meaning, PadTable D::*field,
                        char record = 'J') {
    return Item{name, record, false, false, true, unit, meaning, nullptr, nullptr, nullptr, nullptr, field, nullptr};
}
constexpr Item padWholeTable(std::string_view name, std::string_view unit, std::string_view meaning,
                             std::array<int, kMaxPads + 1> D::*field) {
    return Item{name, 'J', true, false, true, unit, meaning, nullptr, nullptr, nullptr, nullptr, nullptr, field};
}

const std::array<Item, 45> kItems{{
    real("WZ", 'A', "N", "static load", &D::WZ),
    real("ALFW", 'A', "deg", "direction of the load", &D::ALFW),
    real("EPS", 'A', "-", "start eccentricity ratio", &D::EPS),
    real("GAM", 'A', "deg", "start angle of the journal centre", &D::GAM),
    real("TEMP", 'A', "C", "oil temperature (viscosity law)", &D::TEMP),
    real("ETA", 'A', "Pa s", "dynamic viscosity (ILEP = 0)", &D::ETA),
    whole("ILEP", 'A', "-", "viscosity law: 0 = ETA, else oil law at TEMP", &D::ILEP),
    real("OBR", 'B', "rpm", "speed", &D::OBR),
    real("D", 'B', "m", "journal diameter", &D::D),
    real("L", 'B', "m", "bearing length", &D::L),
    real("BR", 'B', "m", "axial length of the supply grooves", &D::BR),
    real("CR", 'B', "m", "radial clearance", &D::CR),
    whole("LKL", 'B', "-", "number of wedges", &D::LKL),
    realTable("FIPW", 'C', "deg", "start angle of the wedge", &D::FIPW),
    realTable("FIKW", 'C', "deg", "end angle of the wedge", &D::FIKW),
    realTable("XSW", 'D', "CR", "bore-centre displacement x of the wedge", &D::XSW),
    realTable("YSW", 'D', "CR", "bore-centre displacement y of the wedge", &D::YSW),
    wholeTable("NPFI", 'E', "-", "circumferential grid intervals of the wedge", &D::NPFI),
    whole("NPZ", 'F', "-", "axial grid intervals of the half bush", &D::NPZ),
    real("TOL", 'F', "-", "relative tolerance of the pressure solvers", &D::TOL),
    whole("IMAX", 'F', "-", "sweep limit of one pressure solution", &D::IMAX),
    real("DOKW", 'F', "-", "equilibrium tolerance (fraction of the load)", &D::DOKW),
    whole("ISOM", 'F', "-", "limit of the equilibrium iterations", &D::ISOM),
    real("DXY0", 'F', "CR", "first step of the equilibrium search", &D::DXY0),
    whole("IDRUK", 'F', "-", "0 = iteration rows on the console only", &D::IDRUK),
    real("PZW", 'G', "Pa", "supply pressure", &D::PZW),
    real("RO", 'G', "kg/m3", "oil density", &D::RO),
    real("KPAR", 'G', "-", "loss coefficient of the groove flow", &D::KPAR),
    real("HGRW", 'G', "m", "floor of the film thickness", &D::HGRW),
    real("RA", 'H', "-", "one-directional harmonic load (fraction of the static load)", &D::RA),
    real("RB", 'H', "-", "rotating load (fraction of the static load)", &D::RB),
    real("KOM", 'H', "-", "takes the place of KLA when KLA = 0", &D::KOM),
    real("KLA", 'H', "-", "excitation frequency / shaft angular speed", &D::KLA),
    real("FIO", 'H', "deg", "direction of the one-directional load", &D::FIO),
    real("RG", 'H', "-", "rotor-mass factor of the forced orbit", &D::RG),
    real("MI", 'H', "-", "rotor flexibility parameter, 0 = rigid rotor", &D::MI),
    whole("NPAD", 'I', "-", "number of tilting pads (0 = a fixed bore)", &D::NPAD),
    real("WHIRL", 'I', "-", "whirl frequency / shaft speed of the reduced pad coefficients", &D::WHIRL),
    padTable("PADARC", "deg", "arc of the pad", &D::PADARC),
    padTable("PIVOT", "deg", "angle of the pad's pivot", &D::PIVOT),
    padTable("POFF", "-", "pivot offset, fraction of the arc from the leading edge", &D::POFF),
    padTable("PRELD", "-", "preload of the pad, 1 - CR/(pad clearance)", &D::PRELD),
    padTable("PADJ", "kg m2", "moment of inertia of the pad about its pivot", &D::PADJ),
    padWholeTable("NPFIP", "-", "circumferential grid intervals of the pad", &D::NPFIP),
    padTable("PIVK", "N/m", "radial stiffness of the pad's pivot, 0 = rigid", &D::PIVK, 'K'),
}};

[[noreturn]] void refuse(std::string_view text, std::string_view why) {
    throw std::invalid_argument("item '" + std::string(text) + "': " + std::string(why));
}

}  // namespace

std::span<const Item> all() { return kItems; }

const Item* find(std::string_view name) {
    for (const Item& i : kItems)
        if (i.name == name) return &i;
    return nullptr;
}

std::string Ref::text() const {
    if (!item) return {};
    std::string t(item->name);
    if (item->perWedge || item->perPad) t += "(" + std::to_string(wedge) + ")";
    return t;
}

int position(const Ref& ref) {
    int before = 0;     // items of the record before this one
    int perWedge = 0;   // per-wedge items of the record
    bool seen = false;
    for (const Item& i : kItems) {
        if (i.record != ref.item->record) continue;
        if (&i == ref.item) seen = true;
        if (!seen) ++before;
        if (i.perWedge || i.perPad) ++perWedge;
    }
    if (!ref.item->perWedge && !ref.item->perPad) return before + 1;
    return perWedge * (ref.wedge - 1) + before + 1;
}

bool present(const DataSet& ds, const Ref& ref) {
    if (ref.item->perPad) return ref.wedge <= ds.NPAD;
    return !ref.item->perWedge || ref.wedge <= ds.LKL;
}

Ref parse(std::string_view text) {
    Ref ref;
    const std::size_t open = text.find('(');
    const std::string_view name = text.substr(0, open);
    ref.item = find(name);
    if (!ref.item) refuse(text, "no such data-set item");
    if (open == std::string_view::npos) {
        if (ref.item->perWedge) refuse(text, "a per-wedge item needs its wedge, e.g. " + std::string(name) + "(1)");
        if (ref.item->perPad) refuse(text, "a per-pad item needs its pad, e.g. " + std::string(name) + "(1)");
        return ref;
    }
    if (!ref.item->perWedge && !ref.item->perPad) refuse(text, "not a per-wedge item");
    const int most = ref.item->perPad ? kMaxPads : kMaxWedges;
    if (text.back() != ')') refuse(text, "expected NAME(WEDGE)");
    const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), ref.wedge);
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size() || ref.wedge < 1 ||
        ref.wedge > most) {
        refuse(text, std::string(ref.item->perPad ? "the pad number" : "the wedge number") + " must be 1 .. " +
                         std::to_string(most));
    }
    return ref;
}

double get(const DataSet& ds, const Ref& ref) {
    const Item& i = *ref.item;
    const auto k = static_cast<std::size_t>(ref.wedge);
    if (i.real) return ds.*i.real;
    if (i.whole) return ds.*i.whole;
    if (i.realTable) return (ds.*i.realTable)[k];
    if (i.padTable) return (ds.*i.padTable)[k];
    if (i.padWholeTable) return (ds.*i.padWholeTable)[k];
    return (ds.*i.wholeTable)[k];
}

void set(DataSet& ds, const Ref& ref, double value) {
    const Item& i = *ref.item;
    const auto k = static_cast<std::size_t>(ref.wedge);
    if (i.integer) {
        if (!(std::trunc(value) == value && value >= INT_MIN && value <= INT_MAX)) {
            std::array<char, 32> buf{};
            const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
            refuse(ref.text(), "'" + std::string(buf.data(), r.ptr) + "' is not an integer");
        }
        const int v = static_cast<int>(value);
        if (i.whole) {
            ds.*i.whole = v;
        } else if (i.padWholeTable) {
            (ds.*i.padWholeTable)[k] = v;
        } else {
            (ds.*i.wholeTable)[k] = v;
        }
        return;
    }
    if (i.real) {
        ds.*i.real = value;
    } else if (i.padTable) {
        (ds.*i.padTable)[k] = value;
    } else {
        (ds.*i.realTable)[k] = value;
    }
}

}  // namespace talwen::items
