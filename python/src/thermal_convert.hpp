// Thermal calculations between Python and C++: the settings from a dict of
// the fields of talwen.Thermal, and the design checks as a list of dicts.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "thermal/settings.hpp"
#include "thermal/thermal.hpp"

namespace talwen::python {

namespace py = pybind11;

// The thermal settings of a dict {"inlet": 40.0, "oil": "VG46", ...} (None:
// the default). Throws std::invalid_argument (ValueError) for an unknown key.
thermal::Settings settingsFromDict(const py::dict& d);

// [{"name", "value", "limit", "margin", "ok", "unit", "kind", "note"}, ...]
py::list checkList(const std::vector<thermal::Check>& checks);

}  // namespace talwen::python
