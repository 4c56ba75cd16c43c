// Data sets between Python and C++: a dict of items by name (per-wedge items
// as lists, wedge 1 first) and the DataSet the calculation takes.
#pragma once

#include <pybind11/pybind11.h>

#include "model/data_set.hpp"

namespace talwen::python {

namespace py = pybind11;

// The items of `ds` as a dict: reals as float, integers as int, per-wedge
// items as lists of LKL values (none for LKL outside 1 .. 4).
py::dict toDict(const DataSet& ds);

// The data set of a dict that holds every item. Throws std::invalid_argument
// (ValueError) for a missing or unknown item or a per-wedge list of more
// than four values, and py::cast_error (TypeError) for a value of the wrong
// kind.
DataSet fromDict(const py::dict& items);

}  // namespace talwen::python
