#include "io/checks.hpp"

#include <string>

#include "film/viscosity.hpp"
#include "io/text.hpp"

namespace talwen::input {

namespace {

std::string indexed(std::string_view name, int k) { return std::string(name) + "(" + std::to_string(k) + ")"; }

}  // namespace

void validate(const DataSet& ds, std::string_view label) {
    const auto refuse = [&](char record, int item, const std::string& name, const std::string& value,
                            std::string_view why) {
        throw InputError(std::string(label) + ": record " + record + " item " + std::to_string(item) + " (" + name +
                         ") = " + value + ": " + std::string(why));
    };
    const auto positive = [&](char record, int item, const std::string& name, double v) {
        if (!(v > 0)) refuse(record, item, name, shortestNumber(v), "must be greater than 0");
    };
    // Simpson's rule over the grid lines needs an even number of intervals.
    const auto evenIntervals = [&](char record, int item, const std::string& name, int v) {
        if (v < 2 || v % 2 != 0) {
            refuse(record, item, name, std::to_string(v),
                   "must be an even number of at least 2 (Simpson's rule needs an even number of intervals)");
        }
    };

    if (ds.ILEP == 0) {
        positive('A', 6, "ETA", ds.ETA);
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

    positive('B', 1, "OBR", ds.OBR);
    positive('B', 2, "D", ds.D);
    positive('B', 3, "L", ds.L);
    positive('B', 5, "CR", ds.CR);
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
    }
    for (int k = 1; k <= ds.LKL; ++k) {
        evenIntervals('E', k, indexed("NPFI", k), ds.NPFI[static_cast<std::size_t>(k)]);
    }

    evenIntervals('F', 1, "NPZ", ds.NPZ);
    positive('F', 2, "TOL", ds.TOL);
    if (ds.IMAX < 2) refuse('F', 3, "IMAX", std::to_string(ds.IMAX), "must be at least 2");

    positive('G', 4, "HGRW", ds.HGRW);
}

}  // namespace talwen::input
