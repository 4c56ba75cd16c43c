// The Python extension module talwen._core: data sets as dicts of items, one
// operating point with every result, and studies over any items. The
// calculations run with the GIL released, so Python threads compute in
// parallel.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <complex>
#include <optional>
#include <limits>
#include <string>
#include <vector>

#include "analysis/operating_point.hpp"
#include "app/study.hpp"
#include "app/sweep.hpp"
#include "app/thermal_point.hpp"
#include "convert.hpp"
#include "thermal_convert.hpp"
#include "io/checks.hpp"
#include "io/reader.hpp"
#include "io/render.hpp"
#include "io/text.hpp"
#include "io/writer.hpp"
#include "model/constants.hpp"
#include "model/items.hpp"
#include "thermal/settings.hpp"

namespace py = pybind11;

namespace talwen::python {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Film (the reports' sign: derivatives of the film force) or rotordynamic
// (negated, k = -dF/dx).
double signFactor(const std::string& sign) {
    if (sign == "film") return 1.0;
    if (sign == "rotordynamic") return -1.0;
    throw std::invalid_argument("sign must be 'film' or 'rotordynamic', not '" + sign + "'");
}

py::array_t<double> matrix(const Matrix2& m, double factor) {
    py::array_t<double> a({2, 2});
    auto r = a.mutable_unchecked<2>();
    for (py::ssize_t i = 0; i < 2; ++i)
        for (py::ssize_t j = 0; j < 2; ++j) r(i, j) = factor * m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    return a;
}

py::list lines(const std::string& text) {
    py::list out;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        out.append(py::str(text.substr(begin, end - begin)));
        begin = end + 1;
    }
    return out;
}

py::dict orbitDict(const Orbit& o) {
    py::dict d;
    d["AEL"] = o.AEL, d["BEL"] = o.BEL, d["GEL"] = o.GEL, d["CEL"] = o.CEL;
    d["XA"] = o.XA, d["YA"] = o.YA;
    d["A"] = o.A, d["B"] = o.B, d["C"] = o.C, d["D"] = o.D;
    d["FITALO"] = o.FITALO, d["FITAL1O"] = o.FITAL1O, d["TALM"] = o.TALM, d["FIX"] = o.FIX, d["FIY"] = o.FIY;
    return d;
}

py::list wedgeList(const OperatingPoint& op) {
    const double P0 = op.derived.scales.pressure;
    const double CR = op.derived.geometry.clearance;
    const double halfLength = 0.5 * op.derived.geometry.length;
    py::list out;
    for (const FilmField& f : op.wedges) {
        const py::ssize_t rows = f.pressure.rows(), cols = f.pressure.cols();
        py::array_t<double> angle(rows), z(cols), pressure({rows, cols}), film({rows, cols});
        auto a = angle.mutable_unchecked<1>();
        auto zz = z.mutable_unchecked<1>();
        auto p = pressure.mutable_unchecked<2>();
        auto h = film.mutable_unchecked<2>();
        for (py::ssize_t j = 0; j < cols; ++j) {
            zz(j) = cols > 1 ? static_cast<double>(j) / static_cast<double>(cols - 1) * halfLength : 0.0;
        }
        for (py::ssize_t m = 0; m < rows; ++m) {
            a(m) = f.angle[static_cast<std::size_t>(m)] * (1.0 / kDeg);  // as the pressure report prints it
            const double thickness = CR * f.film(static_cast<int>(m) + 1);
            for (py::ssize_t j = 0; j < cols; ++j) {
                p(m, j) = P0 * f.pressure(static_cast<int>(m) + 1, static_cast<int>(j) + 1);
                h(m, j) = thickness;
            }
        }
        py::dict w;
        w["number"] = f.wedge;
        w["start"] = f.FIP / kDeg;
        w["end"] = f.FIK / kDeg;
        w["angle"] = angle;
        w["z"] = z;
        w["pressure"] = pressure;
        w["film"] = film;
        out.append(w);
    }
    return out;
}

// A calculation that did not give results: its status and reason (a heat
// balance that did not converge).
struct Stopped {
    std::string status;
    std::string reason;
};

// Every result of one operating point, in SI units and degrees.
py::dict pointDict(const DataSet& ds, const OperatingPoint& op, const report::CaptureText& text, double sign,
                   const Stopped* stopped = nullptr) {
    py::dict d;
    const bool completed = op.outcome.completed() && !stopped;
    d["status"] = completed ? "completed" : stopped ? stopped->status : "aborted";
    d["reason"] = completed ? py::object(py::none())
                            : py::object(py::str(stopped ? stopped->reason : reason(op.outcome)));
    d["console"] = lines(text.consoleText);
    d["log"] = lines(text.logText);
    d["evaluations"] = op.evaluations;
    d["load"] = ds.WZ;
    d["load_direction"] = ds.ALFW;
    d["viscosity"] = op.derived.scales.viscosity;
    d["omega"] = op.derived.scales.angularSpeed;
    d["sign"] = sign > 0 ? "film" : "rotordynamic";
    const OperatingResults& r = op.results;
    const DynamicsResult& dyn = op.dynamics;
    const auto value = [&](double v) { return completed ? v : kNaN; };
    d["eps"] = value(r.eps);
    d["gam"] = value(r.gamDeg);
    d["attitude"] = value(study::attitudeAngle(r.gamDeg, ds.ALFW));
    d["fi"] = value(r.fiDeg);
    py::array_t<double> force(2);
    force.mutable_at(0) = value(r.forceX);
    force.mutable_at(1) = value(r.forceY);
    d["film_force"] = force;
    d["SOZ"] = value(r.SOZ);
    d["SO"] = value(r.SO);
    d["power_loss"] = value(r.powerLoss * 1000.0);
    d["oil_flow"] = value(r.oilFlow);
    d["pmax"] = value(r.pmax);
    d["hmin"] = value(r.hmin);
    d["omega_limit"] = value(dyn.OMEGAGR);
    d["OMOGR"] = value(dyn.OMOGR);
    d["omega0"] = value(dyn.OMEGA0);
    d["stability_margin"] = value(study::stabilityMargin(dyn.OMEGAGR, op.derived.scales.angularSpeed));
    if (!completed) {
        d["stiffness"] = py::none();
        d["damping"] = py::none();
        d["roots"] = py::none();
        d["root_code"] = py::none();
        d["journal_orbit"] = py::none();
        d["rotor_orbit"] = py::none();
        d["wedges"] = py::list();
        return d;
    }
    d["stiffness"] = matrix(r.stiffness, sign);
    d["damping"] = matrix(r.damping, sign);
    py::array_t<std::complex<double>> roots(dyn.M);
    for (int i = 1; i <= dyn.M; ++i) {
        const auto I = static_cast<std::size_t>(i);
        roots.mutable_at(i - 1) = std::complex<double>(dyn.RR[I], dyn.RI[I]);
    }
    d["roots"] = roots;
    d["root_code"] = dyn.IER;
    d["journal_orbit"] = orbitDict(dyn.journal);
    d["rotor_orbit"] = dyn.rotor ? py::object(orbitDict(*dyn.rotor)) : py::object(py::none());
    d["wedges"] = wedgeList(op);
    return d;
}

py::dict compute(const py::dict& items, const std::string& label, const std::string& sign) {
    const double factor = signFactor(sign);
    const DataSet ds = fromDict(items);
    input::validate(ds, label);  // InputError: the command line's message
    report::CaptureText text;
    OperatingPoint op;
    {
        py::gil_scoped_release release;
        report::ClassicRenderer events(text, ds.IDRUK != 0);
        op = analysis::computeOperatingPoint(ds, events);
    }
    return pointDict(ds, op, text, factor);
}

// ------------------------------------------------------------ thermal --

// The operating point at the temperature of the heat balance, with
// "thermal" (the temperatures and how the iteration went), "checks" and
// "verdict".
py::dict computeThermal(const py::dict& items, const std::string& label, const std::string& sign,
                        const py::dict& settings) {
    const double factor = signFactor(sign);
    const DataSet ds = fromDict(items);
    input::validate(ds, label);
    const thermal::Settings s = settingsFromDict(settings);
    const thermal::Options options = thermal::optionsFor(s);       // ValueError for refused settings
    const thermal::Lubricant lubricant = thermal::lubricantFor(s, ds);
    thermal::checkOptions(lubricant, options);
    report::CaptureText text;  // of the last calculation
    thermal::ThermalRun run;
    {
        py::gil_scoped_release release;
        run = thermal::solveOperatingPoint(ds, lubricant, options, [&text](const DataSet& d) {
            report::CaptureText captured;
            OperatingPoint op;
            {
                report::ClassicRenderer events(captured, d.IDRUK != 0);
                op = analysis::computeOperatingPoint(d, events);
            }
            text = std::move(captured);
            return op;
        });
    }
    const thermal::ThermalResult& r = run.result;
    const Stopped stopped{r.completed ? "not converged" : "aborted", r.reason};
    const OperatingPoint none;
    const OperatingPoint& op = run.point ? *run.point : none;
    py::dict d = pointDict(r.converged ? r.pointData : ds, op, text, factor, r.converged ? nullptr : &stopped);

    const auto value = [&](double v) { return r.converged ? v : kNaN; };
    py::dict t;
    t["inlet"] = r.inletC;
    t["effective"] = value(r.effectiveC);
    t["outlet"] = value(r.outletC);
    t["viscosity"] = value(r.viscosity);
    t["density"] = value(r.density);
    t["iterations"] = static_cast<int>(r.iterations.size());
    t["converged"] = r.converged;
    t["reason"] = r.converged ? py::object(py::none()) : py::object(py::str(r.reason));
    t["lubricant"] = lubricant.description();
    t["heat_capacity"] = lubricant.heatCapacity();
    t["heat_to_oil"] = options.heatToOil;
    py::list history;
    for (const thermal::Iteration& it : r.iterations) {
        py::dict h;
        h["effective"] = it.effectiveC;
        h["viscosity"] = it.viscosity;
        h["density"] = it.density;
        h["power_loss"] = it.point.GM_kW * 1000.0;
        h["oil_flow"] = it.point.QC_m3_s;
        h["outlet"] = it.outletC;
        h["change"] = it.change;
        history.append(h);
    }
    t["history"] = history;
    d["thermal"] = t;
    d["checks"] = checkList(r.checks);
    d["verdict"] = r.converged ? py::object(py::str(r.allChecksOk ? "pass" : "fail")) : py::object(py::none());
    return d;
}

// ------------------------------------------------------------ studies --

// The scalar results of a study point, in this order after the varied items.
const std::vector<std::string> kPointFields{
    "eps",   "gam",   "attitude", "fi",    "power_loss", "oil_flow",    "pmax",  "hmin",
    "force_x", "force_y", "SOZ",  "SO",    "K11",        "K12",         "K21",   "K22",
    "C11",   "C12",   "C21",      "C22",   "omega",      "omega_limit", "OMOGR", "stability_margin"};

py::tuple pointTuple(const study::Point& p, double sign) {
    const OperatingResults& r = p.results;
    const bool c = p.completed;
    const auto v = [c](double x) { return c ? x : kNaN; };
    const Matrix2& K = r.stiffness;
    const Matrix2& C = r.damping;
    const std::vector<double> numbers{
        v(r.eps),         v(r.gamDeg),        v(p.attitude),        v(r.fiDeg),
        v(r.powerLoss * 1000.0), v(r.oilFlow), v(r.pmax),           v(r.hmin),
        v(r.forceX),      v(r.forceY),        v(r.SOZ),             v(r.SO),
        v(sign * K[0][0]), v(sign * K[0][1]), v(sign * K[1][0]),    v(sign * K[1][1]),
        v(sign * C[0][0]), v(sign * C[0][1]), v(sign * C[1][0]),    v(sign * C[1][1]),
        p.OMEGA,          v(p.OMEGAGR),       v(p.OMOGR),           v(study::stabilityMargin(p.OMEGAGR, p.OMEGA))};
    py::tuple t(p.values.size() + numbers.size() + 2);
    std::size_t i = 0;
    for (double x : p.values) t[i++] = x;
    for (double x : numbers) t[i++] = x;
    t[i++] = p.completed;
    t[i++] = p.status;
    return t;
}

items::Ref itemRef(const std::string& name, const std::vector<double>& values) {
    const items::Ref ref = items::parse(name);
    if (ref.item->integer) {
        DataSet probe;
        for (double x : values) items::set(probe, ref, x);  // refuses a fraction
    }
    return ref;
}

py::list sweep(const py::dict& items, const std::vector<std::pair<std::string, std::vector<double>>>& axesIn,
               int jobs, const std::string& sign) {
    const double factor = signFactor(sign);
    const DataSet ds = fromDict(items);
    std::vector<study::Axis> axes;
    for (const auto& [name, values] : axesIn) axes.push_back({itemRef(name, values), values});
    study::pointCount(axes);  // refuses an empty or too large study
    std::vector<study::Point> points;
    {
        py::gil_scoped_release release;
        points = study::run(ds, axes, jobs);
    }
    py::list out;
    for (const study::Point& p : points) out.append(pointTuple(p, factor));
    return out;
}

py::list runSamples(const py::dict& items, const std::vector<std::vector<std::pair<std::string, double>>>& in,
                    int jobs, const std::string& sign) {
    const double factor = signFactor(sign);
    const DataSet ds = fromDict(items);
    std::vector<study::Sample> samples;
    samples.reserve(in.size());
    for (const auto& changes : in) {
        study::Sample s;
        for (const auto& [name, value] : changes) s.emplace_back(itemRef(name, {value}), value);
        samples.push_back(std::move(s));
    }
    std::vector<study::Point> points;
    {
        py::gil_scoped_release release;
        points = study::runSamples(ds, samples, jobs);
    }
    py::list out;
    for (const study::Point& p : points) out.append(pointTuple(p, factor));
    return out;
}

py::list itemTable() {
    py::list out;
    for (const items::Item& i : items::all()) {
        // per-pad items are lists too (one value per pad, record J)
        out.append(py::make_tuple(std::string(i.name), std::string(1, i.record), i.integer, i.perWedge || i.perPad,
                                  std::string(i.unit), std::string(i.meaning)));
    }
    return out;
}

py::dict readDataSet(const std::string& path) {
    const std::optional<std::string> text = input::readWholeFile(path);
    if (!text) throw input::InputError(path + ": cannot open the data set");
    return toDict(input::DANE(*text, path).data);
}

}  // namespace

}  // namespace talwen::python

PYBIND11_MODULE(_core, m) {
    using namespace talwen::python;
    m.doc() = "TALWEN journal-bearing calculation (the C++ core of the talwen package)";
    py::register_exception<talwen::input::InputError>(m, "InputError", PyExc_ValueError);
    m.def("items", &itemTable, "The data-set items: (name, record, integer, per_wedge, unit, meaning)");
    m.def("read_data_set", &readDataSet, py::arg("path"), "The items of the data set in the file, as a dict");
    m.def(
        "validate",
        [](const py::dict& items, const std::string& label) { talwen::input::validate(fromDict(items), label); },
        py::arg("items"), py::arg("label"));
    m.def(
        "write_data_set",
        [](const py::dict& items, const std::string& title) {
            return talwen::input::writeDataSet(fromDict(items), title);
        },
        py::arg("items"), py::arg("title"));
    m.def("compute", &compute, py::arg("items"), py::arg("label"), py::arg("sign"));
    m.def("compute_thermal", &computeThermal, py::arg("items"), py::arg("label"), py::arg("sign"),
          py::arg("settings"));
    m.def("point_fields", [] { return kPointFields; });
    m.def("sweep", &sweep, py::arg("items"), py::arg("axes"), py::arg("jobs"), py::arg("sign"));
    m.def("run_samples", &runSamples, py::arg("items"), py::arg("samples"), py::arg("jobs"), py::arg("sign"));
}
