/*
 * Converts between Python and the thermal calculation. settingsFromDict fills a thermal::Settings
 * from a dict one key at a time, and checkList turns each thermal::Check into a dict, keeping the
 * order of the checks.
 */
#include "thermal_convert.hpp"

#include <stdexcept>
#include <string>

namespace talwen::python {

thermal::Settings settingsFromDict(const py::dict& d) {
    thermal::Settings s;
    for (const auto& [keyObject, value] : d) {
        // A key that is not a str makes py::cast throw pybind11's cast_error, not
        // invalid_argument.
        const std::string key = py::cast<std::string>(keyObject);
        if (value.is_none()) continue;
        // The cast happens per call, so a value that cannot be converted to a number throws for
        // that key.
        const auto real = [&] { return py::cast<double>(value); };
        // In the oil branch below, a name is kept as it is, while an integer is turned into text,
        // so 46 becomes "46".
        if (key == "inlet") s.inlet = real();
        else if (key == "oil") s.oil = py::isinstance<py::str>(value) ? py::cast<std::string>(value)
                                                                        : std::to_string(py::cast<int>(value));
        else if (key == "vi") s.vi = real();
        else if (key == "nu40") s.nu40 = real();
        else if (key == "nu100") s.nu100 = real();
        else if (key == "density") s.density = real();
        else if (key == "expansion") s.expansion = real();
        else if (key == "cp") s.cp = real();
        else if (key == "heat_to_oil") s.heatToOil = real();
        else if (key == "heat_balance") s.heatBalance = py::cast<std::string>(value);
        else if (key == "carry_over") s.carryOver = real();
        else if (key == "film_rule") s.filmRule = py::cast<std::string>(value);
        else if (key == "startup_load") s.startupLoad = real();
        else if (key == "p_startup") s.pStartup = real();
        else if (key == "tolerance") s.tolerance = real();
        else if (key == "max_iterations") s.maxIterations = py::cast<int>(value);
        else if (key == "start") s.start = real();
        else if (key == "h_lim") s.hLim = real();
        else if (key == "t_max") s.tMax = real();
        else if (key == "p_max") s.pMax = real();
        else throw std::invalid_argument("unknown thermal setting '" + key + "'");
    }
    return s;
}

py::list checkList(const std::vector<thermal::Check>& checks) {
    py::list out;
    for (const thermal::Check& c : checks) {
        py::dict d;
        d["name"] = c.name;
        d["value"] = c.value;
        d["limit"] = c.limit;
        d["margin"] = c.margin;
        d["ok"] = c.ok;
        d["unit"] = c.unit;
        // Tells Python whether limit is an upper ("max") or a lower ("min") bound.
        d["kind"] = c.upperLimit ? "max" : "min";
        d["note"] = c.note;
        out.append(d);
    }
    return out;
}

}  // namespace talwen::python
