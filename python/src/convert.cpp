/*
 * Converts between a DataSet and a Python dict keyed by item name, driven by the item table
 * items::all(). Each Item carries one member pointer, for a real, an integer, a per-pad table or a
 * per-wedge table, and that pointer picks how the value is read or written. toDict sizes the
 * per-pad and per-wedge lists by NPAD and LKL. fromDict first refuses unknown keys, then requires
 * every item except those of record 'I' or later, converting each value with wholeValue or
 * realValue. The first list element always goes to table index 1.
 */
#include "convert.hpp"

#include <climits>
#include <stdexcept>
#include <string>

#include "io/item_values.hpp"
#include "model/items.hpp"

namespace talwen::python {

py::dict toDict(const DataSet& ds) {
    py::dict d;
    // An LKL outside 1 .. kMaxWedges gives no values. For example, LKL = 0 turns every per-wedge
    // item into an empty list.
    const int wedges = ds.LKL >= 1 && ds.LKL <= kMaxWedges ? ds.LKL : 0;
    for (const items::Item& item : items::all()) {
        const py::str key(std::string(item.name));
        // Whichever member pointer is set picks the kind. An item with none of real, whole or
        // perPad falls to the last branch as a per-wedge table.
        if (item.real) {
            d[key] = py::float_(ds.*item.real);
        } else if (item.whole) {
            d[key] = py::int_(ds.*item.whole);
        } else if (item.perPad) {
            py::list values;
            // Uses the same rule as the wedges: NPAD outside 1 .. kMaxPads gives empty per-pad
            // lists.
            const int pads = ds.NPAD >= 1 && ds.NPAD <= kMaxPads ? ds.NPAD : 0;
            for (int k = 1; k <= pads; ++k) {
                const auto K = static_cast<std::size_t>(k);
                // A per-pad item without a real table is read through its integer table.
                if (item.padTable) {
                    values.append(py::float_((ds.*item.padTable)[K]));
                } else {
                    values.append(py::int_((ds.*item.padWholeTable)[K]));
                }
            }
            d[key] = values;
        } else {
            py::list values;
            for (int k = 1; k <= wedges; ++k) {
                const auto K = static_cast<std::size_t>(k);
                if (item.realTable) {
                    values.append(py::float_((ds.*item.realTable)[K]));
                } else {
                    values.append(py::int_((ds.*item.wholeTable)[K]));
                }
            }
            d[key] = values;
        }
    }
    return d;
}

namespace {

// An integer item takes an int (or a numpy integer), never a float: a float
// would be cut without a word.
int wholeValue(const py::handle& value, std::string_view name) {
    // bool is refused although it has __index__, since it is an int subtype. Anything without
    // __index__, such as 2.0, raises TypeError instead of being truncated.
    if (py::isinstance<py::bool_>(value) || !py::hasattr(value, "__index__")) {
        throw py::type_error("item " + std::string(name) + ": an integer is expected, got " +
                             std::string(py::str(py::type::of(value).attr("__name__"))));
    }
    const py::object whole = value.attr("__index__")();
    int overflow = 0;
    // The overflow flag catches values beyond long long; the next range check narrows the accepted
    // range to int.
    const long long v = PyLong_AsLongLongAndOverflow(whole.ptr(), &overflow);
    // A result of -1 with a pending Python error passes that error on unchanged.
    if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0 || v < INT_MIN || v > INT_MAX) {
        // A value such as 2**31 gets the reader's refusal for integer text, with an empty label.
        input::refuseIntegerText("", items::parse(name), std::string(py::str(whole)));
    }
    return static_cast<int>(v);
}

double realValue(const py::handle& value, std::string_view name) {
    // bool and str are refused explicitly. Any other object with __float__, including a plain int,
    // is accepted.
    if (py::isinstance<py::bool_>(value) || py::isinstance<py::str>(value) || !py::hasattr(value, "__float__")) {
        throw py::type_error("item " + std::string(name) + ": a number is expected, got " +
                             std::string(py::str(py::type::of(value).attr("__name__"))));
    }
    return py::cast<double>(value.attr("__float__")());
}

}  // namespace

DataSet fromDict(const py::dict& d) {
    DataSet ds;
    for (const auto& [key, value] : d) {
        // Every key must cast to a string and name a known item before any value is converted, so
        // a misspelt key is reported first.
        const std::string name = py::cast<std::string>(key);
        if (!items::find(name)) throw std::invalid_argument("no data-set item named '" + name + "'");
    }
    for (const items::Item& item : items::all()) {
        const std::string name(item.name);
        // the items of tilting pads may be left out: a fixed bore
        if (!d.contains(name) && item.record >= 'I') continue;
        if (!d.contains(name)) throw std::invalid_argument("the data set has no item " + name);
        const py::handle value = d[py::str(name)];
        if (item.real) {
            ds.*item.real = realValue(value, name);
        } else if (item.whole) {
            ds.*item.whole = wholeValue(value, name);
        } else if (item.perPad) {
            const py::sequence values = py::cast<py::sequence>(value);
            // More than kMaxPads values are refused. Fewer values fill pads 1 .. n and leave the
            // rest at their defaults.
            if (values.size() > static_cast<std::size_t>(kMaxPads)) {
                throw std::invalid_argument("item " + name + ": " + std::to_string(values.size()) +
                                            " values, at most " + std::to_string(kMaxPads) + " pads");
            }
            for (std::size_t k = 0; k < values.size(); ++k) {
                // Names the element in errors as "NAME(k)", counting from 1.
                const std::string what = name + "(" + std::to_string(k + 1) + ")";
                if (item.padTable) {
                    (ds.*item.padTable)[k + 1] = realValue(values[k], what);
                } else {
                    (ds.*item.padWholeTable)[k + 1] = wholeValue(values[k], what);
                }
            }
        } else {
            const py::sequence values = py::cast<py::sequence>(value);
            // The same rule for wedges: at most kMaxWedges values, and entries past the list keep
            // their defaults.
            if (values.size() > static_cast<std::size_t>(kMaxWedges)) {
                throw std::invalid_argument("item " + name + ": " + std::to_string(values.size()) +
                                            " values, at most " + std::to_string(kMaxWedges) + " wedges");
            }
            for (std::size_t k = 0; k < values.size(); ++k) {
                const std::string what = name + "(" + std::to_string(k + 1) + ")";
                if (item.realTable) {
                    (ds.*item.realTable)[k + 1] = realValue(values[k], what);
                } else {
                    (ds.*item.wholeTable)[k + 1] = wholeValue(values[k], what);
                }
            }
        }
    }
    return ds;
}

}  // namespace talwen::python
