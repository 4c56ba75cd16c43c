// The Python extension module talwen._core: data sets as dicts of items, one
// operating point with every result, and studies over any items. Every
// calculation takes its data set through the setup of the command line
// (app/setup.hpp: validate, plausibility warnings, memory budget) and runs
// with the execution context of the module, built once at import from the
// environment (solver path, memory budget). It runs with the GIL released on
// a thread of its own while the calling thread looks for signals
// (PyErr_CheckSignals): Ctrl-C stops it within one solver sweep and raises
// KeyboardInterrupt. Python threads compute in parallel.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>
#include <thread>
#include <complex>
#include <iostream>
#include <new>
#include <optional>
#include <limits>
#include <string>
#include <vector>

#include "analysis/operating_point.hpp"
#include "frontend/plots_module.hpp"
#include "plots/units.hpp"
#include "app/coefficient_table.hpp"
#include "app/context.hpp"
#include "app/safety.hpp"
#include "app/setup.hpp"
#include "app/study.hpp"
#include "app/sweep.hpp"
#include "app/thermal_point.hpp"
#include "convert.hpp"
#include "thermal_convert.hpp"
#include "io/checks.hpp"
#include "io/item_values.hpp"
#include "io/memory.hpp"
#include "io/reader.hpp"
#include "io/render.hpp"
#include "io/text.hpp"
#include "io/writer.hpp"
#include "model/tilting_pad_results.hpp"
#include "model/constants.hpp"
#include "model/items.hpp"
#include "thermal/settings.hpp"

namespace py = pybind11;

namespace talwen::python {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The execution context of the module, built once at import.
analysis::ExecutionContext& moduleContext() {
    static analysis::ExecutionContext context = [] {
        analysis::ExecutionContext c = app::contextFromEnvironment(std::cerr);
        c.threads = 1;  // compute: on one thread; sweeps and studies take `jobs`
        return c;
    }();
    return context;
}

// Runs work(context) on a thread of its own with the GIL released, while the
// calling thread looks for signals every 20 ms. A signal whose Python handler
// raises (Ctrl-C: KeyboardInterrupt) sets the cancel token: the calculation
// stops within one solver sweep, and the exception is raised here.
template <class Work>
auto interruptible(const analysis::ExecutionContext& base, Work&& work) {
    using Result = decltype(work(base));
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    analysis::ExecutionContext context = base;
    context.cancel = CancelToken{&stop};
    std::optional<Result> result;
    std::exception_ptr failure;
    bool signalled = false;
    {
        py::gil_scoped_release release;
        std::thread worker([&] {
            try {
                result.emplace(work(context));
            } catch (...) {
                failure = std::current_exception();
            }
            done.store(true);
        });
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (signalled) continue;
            py::gil_scoped_acquire acquire;
            if (PyErr_CheckSignals() != 0) {
                signalled = true;  // the exception stays set until it is raised below
                stop.store(true);
            }
        }
        worker.join();
    }
    if (signalled) throw py::error_already_set();
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
}

py::list textList(const std::vector<std::string>& texts) {
    py::list out;
    for (const std::string& t : texts) out.append(py::str(t));
    return out;
}

py::dict recordDict(const app::RunRecord& r) {
    py::dict d;
    d["version"] = r.version;
    d["solver_path"] = r.solverPath;
    d["threads"] = r.threads;
    d["solve_threads"] = r.solveUse.threads;
    d["largest_crew"] = r.solveUse.largestCrew;
    d["crews_stopped"] = r.solveUse.crewsStopped;
    d["node_updates"] = r.nodeUpdates;
    d["wall_time"] = r.wallSeconds;
    return d;
}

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

py::array_t<double> squareMatrix(const SquareMatrix& m, double factor) {
    py::array_t<double> a({m.n, m.n});
    auto r = a.mutable_unchecked<2>();
    for (int i = 0; i < m.n; ++i)
        for (int j = 0; j < m.n; ++j) r(i, j) = factor * m(i, j);
    return a;
}

// Every pad of a tilting-pad bearing, in SI units and degrees.
py::list padList(const TiltingPadPoint& p) {
    py::list out;
    for (const PadResult& pad : p.pads) {
        py::dict d;
        d["pad"] = pad.pad;
        d["leading_edge"] = pad.leadingEdgeDeg;
        d["pivot"] = pad.pivotDeg;
        d["trailing_edge"] = pad.trailingEdgeDeg;
        d["pad_clearance"] = pad.padClearance;
        d["tilt_rad"] = pad.tiltRad;
        d["load_N"] = pad.loadN;
        d["load_direction"] = pad.loadAngleDeg;
        d["pivot_force"] = py::make_tuple(pad.pivotForceX, pad.pivotForceY);
        d["hmin_m"] = pad.hmin;
        d["hmin_at"] = pad.hminAngleDeg;
        d["leading_edge_film"] = pad.leadingEdgeFilm;
        d["trailing_edge_film"] = pad.trailingEdgeFilm;
        d["pmax_Pa"] = pad.pmax;
        d["moment"] = pad.momentNm;
        d["moment_residual"] = pad.momentResidual;
        d["carries_load"] = pad.carriesLoad;
        d["power_loss"] = pad.powerLoss * 1000.0;
        d["oil_flow"] = pad.oilFlow;
        d["pivot_deflection_m"] = pad.pivotDeflection;
        out.append(d);
    }
    return out;
}

// The eigenvalue stability of the rotor on the pads.
py::dict padStability(const RotorPadStability& s) {
    py::dict d;
    d["computed"] = s.computed;
    d["reason"] = s.computed ? py::object(py::none()) : py::object(py::str(s.reason));
    d["stable"] = s.stable;
    d["rotor_mass"] = s.rotorMass;
    d["second_order"] = s.secondOrder;
    d["first_order"] = s.firstOrder;
    d["growth_rate"] = s.growthRate;
    d["whirl_frequency"] = s.whirlFrequency;
    d["whirl_ratio"] = s.whirlRatio;
    d["damping_ratio"] = s.dampingRatio;
    d["log_decrement"] = s.logDecrement;
    py::array_t<std::complex<double>> roots(static_cast<py::ssize_t>(s.roots.size()));
    for (std::size_t i = 0; i < s.roots.size(); ++i) roots.mutable_at(static_cast<py::ssize_t>(i)) = s.roots[i];
    d["roots"] = roots;
    return d;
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
        d["pads"] = py::list();
        d["full_stiffness"] = py::none();
        d["full_damping"] = py::none();
        d["pad_stability"] = py::none();
        return d;
    }
    // a tilting-pad bearing: its pads and the full matrices over (x, y,
    // tilt of each pad), in the same sign as the reduced ones
    d["pads"] = op.tiltingPads ? padList(*op.tiltingPads) : py::list();
    d["full_stiffness"] =
        op.tiltingPads ? py::object(squareMatrix(op.tiltingPads->fullStiffness, sign)) : py::object(py::none());
    d["full_damping"] =
        op.tiltingPads ? py::object(squareMatrix(op.tiltingPads->fullDamping, sign)) : py::object(py::none());
    d["pad_stability"] = op.tiltingPads ? py::object(padStability(op.tiltingPads->stability)) : py::object(py::none());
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

// ------------------------------------------------------------ pictures --

// What the pictures of a result are drawn from, kept beside it: the
// operating point of a calculation, or the points and items of a study. The
// pictures are drawn when asked for (the picture module is loaded then).
class PictureSource {
public:
    static std::shared_ptr<PictureSource> ofPoint(const OperatingPoint& op, std::string name8) {
        auto s = std::make_shared<PictureSource>();
        s->point_ = op;
        s->name8_ = std::move(name8);
        return s;
    }
    static std::shared_ptr<PictureSource> ofStudy(const DataSet& data, std::vector<study::Point> points,
                                                  std::vector<study::Axis> axes, std::string name8,
                                                  std::optional<plots::WindowLabels> heatBalance = std::nullopt) {
        auto s = std::make_shared<PictureSource>();
        s->data_ = data;
        s->points_ = std::move(points);
        s->axes_ = std::move(axes);
        s->name8_ = std::move(name8);
        s->heatBalance_ = std::move(heatBalance);
        return s;
    }
    // (name, caption, svg) of every picture.
    py::list draw() const {
        std::vector<plots::Picture> pictures;
        {
            py::gil_scoped_release release;
            if (point_) {
                pictures = frontend::runPictures(*point_, name8_);
            } else if (!axes_.empty() && axes_.size() <= 2) {
                pictures = frontend::studyPictures(data_, points_, axes_, name8_,
                                                   heatBalance_ ? &*heatBalance_ : nullptr);
            }
        }
        py::list out;
        for (const plots::Picture& p : pictures) out.append(py::make_tuple(p.name, p.caption, p.svg));
        return out;
    }

private:
    std::optional<OperatingPoint> point_;
    DataSet data_;  // of a study
    std::vector<study::Point> points_;
    std::vector<study::Axis> axes_;
    std::string name8_;
    std::optional<plots::WindowLabels> heatBalance_;  // a study by the heat balance
};

// The data-set name of the pictures' titles: the file stem of the label
// (the path the data set was read from), at most eight characters; blank
// for a data set without a file.
std::string pictureName(const std::string& label) {
    std::string stem = std::filesystem::path(label).stem().string();
    if (stem.empty() || label == "data set" || stem.find(' ') != std::string::npos) stem.clear();
    stem.resize(8, ' ');
    return stem;
}

py::dict compute(const py::dict& items, const std::string& label, const std::string& sign) {
    const double factor = signFactor(sign);
    const DataSet ds = fromDict(items);
    const analysis::ExecutionContext& context = moduleContext();
    // InputError: the command line's message
    const std::vector<std::string> warnings = setup::acceptValues(ds, label, context);
    report::CaptureText text;
    const app::RunClock clock(context, context.threads);
    const OperatingPoint op = interruptible(context, [&](const analysis::ExecutionContext& exec) {
        report::ClassicRenderer renderer(text, ds.IDRUK != 0);
        safety::PauseAfterFirstEvaluation events(renderer, exec.cancel);
        return analysis::computeOperatingPoint(ds, events, exec);
    });
    py::dict d = pointDict(ds, op, text, factor);
    d["warnings"] = textList(warnings);
    d["run"] = recordDict(clock.finish(op.nodeUpdates, op.solveUse));
    d["pictures"] = op.outcome.completed() ? py::cast(PictureSource::ofPoint(op, pictureName(label))) : py::none();
    return d;
}

// ------------------------------------------------------------ thermal --

// The operating point at the temperature of the heat balance, with
// "thermal" (the temperatures and how the iteration went), "checks" and
// "verdict".
py::dict computeThermal(const py::dict& items, const std::string& label, const std::string& sign,
                        const py::dict& settings) {
    const double factor = signFactor(sign);
    const DataSet ds = fromDict(items);
    const analysis::ExecutionContext& context = moduleContext();
    const std::vector<std::string> warnings = setup::acceptValues(ds, label, context);
    const thermal::Settings s = settingsFromDict(settings);
    const thermal::Options options = thermal::optionsFor(s);       // ValueError for refused settings
    const thermal::Lubricant lubricant = thermal::lubricantFor(s, ds);
    thermal::checkOptions(lubricant, options);
    report::CaptureText text;  // of the last calculation
    long long updates = 0;
    const app::RunClock clock(context, context.threads);
    const thermal::ThermalRun run = interruptible(context, [&](const analysis::ExecutionContext& exec) {
        return thermal::solveOperatingPoint(ds, lubricant, options, [&](const DataSet& d) {
            report::CaptureText captured;
            OperatingPoint op;
            {
                report::ClassicRenderer events(captured, d.IDRUK != 0);
                op = analysis::computeOperatingPoint(d, events, exec);
            }
            updates += op.nodeUpdates;
            text = std::move(captured);
            return op;
        });
    });
    const thermal::ThermalResult& r = run.result;
    const Stopped stopped{r.completed ? "not converged" : "aborted", r.reason};
    const OperatingPoint none;
    const OperatingPoint& op = run.point ? *run.point : none;
    py::dict d = pointDict(r.converged ? r.pointData : ds, op, text, factor, r.converged ? nullptr : &stopped);
    d["pictures"] = r.converged && run.point ? py::cast(PictureSource::ofPoint(op, pictureName(label))) : py::none();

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
    t["heat_balance"] = std::string(thermal::name(options.heatBalance));
    t["carry_over"] = options.carryOver;
    t["inflow"] = value(r.final.inflow_m3_s);
    t["side_leakage"] = value(r.final.sideLeakage_m3_s);
    t["heat_flow"] = value(r.heatFlow);
    t["film_minimum"] = value(r.final.filmMinimum_m);
    // where the final calculation started its equilibrium search (the last
    // equilibrium before it, or the data set's EPS, GAM)
    t["start_eps"] = value(r.pointData.EPS);
    t["start_gam"] = value(r.pointData.GAM);
    py::list history;
    for (const thermal::Iteration& it : r.iterations) {
        py::dict h;
        h["effective"] = it.effectiveC;
        h["viscosity"] = it.viscosity;
        h["density"] = it.density;
        h["power_loss"] = it.point.completed ? it.point.GM_kW * 1000.0 : kNaN;
        h["completed"] = it.point.completed;
        h["oil_flow"] = it.point.completed ? it.point.QC_m3_s : kNaN;
        h["heat_flow"] = it.point.completed ? it.heatFlow : kNaN;
        h["outlet"] = it.outletC;
        h["change"] = it.change;
        history.append(h);
    }
    t["history"] = history;
    d["thermal"] = t;
    d["checks"] = checkList(r.checks);
    d["verdict"] = r.converged ? py::object(py::str(r.allChecksOk ? "pass" : "fail")) : py::object(py::none());
    std::vector<std::string> all = warnings;
    all.insert(all.end(), r.warnings.begin(), r.warnings.end());
    d["warnings"] = textList(all);
    d["run"] = recordDict(clock.finish(updates));
    return d;
}

// ------------------------------------------------------------ studies --

// The scalar results of a study point, in this order after the varied items.
const std::vector<std::string> kPointFields{
    "eps",   "gam",   "attitude", "fi",    "power_loss", "oil_flow",    "pmax",  "hmin",
    "force_x", "force_y", "SOZ",  "SO",    "kxx",        "kxy",         "kyx",   "kyy",
    "cxx",   "cxy",   "cyx",      "cyy",   "omega",      "omega_limit", "OMOGR", "stability_margin"};

// The heat balance of a thermal study point, after the POINT_FIELDS.
const std::vector<std::string> kThermalFields{"inlet",  "effective",  "outlet",
                                              "viscosity", "density", "iterations", "start_from_neighbour"};

py::tuple pointTuple(const study::Point& p, double sign, bool thermal = false);
py::tuple pointTuple(const study::Point& p, double sign, bool thermal) {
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
    std::vector<double> heat;
    std::string verdict;
    if (thermal) {
        const bool known = p.thermal.has_value();
        const study::ThermalState none;
        const study::ThermalState& th = known ? *p.thermal : none;
        const auto h = [&](double x) { return known && th.converged ? x : kNaN; };
        heat = {known ? th.inletC : kNaN, h(th.effectiveC), h(th.outletC), h(th.viscosity), h(th.density),
                known ? static_cast<double>(th.iterations) : kNaN, th.inheritedStartC.value_or(kNaN)};
        verdict = known && th.converged ? (th.allChecksOk ? "pass" : "fail") : "";
    }
    py::tuple t(p.values.size() + numbers.size() + heat.size() + 2 + (thermal ? 1 : 0));
    std::size_t i = 0;
    for (double x : p.values) t[i++] = x;
    for (double x : numbers) t[i++] = x;
    for (double x : heat) t[i++] = x;
    t[i++] = p.completed;
    t[i++] = p.status;
    if (thermal) t[i++] = verdict;
    return t;
}

items::Ref itemRef(const std::string& name, const std::vector<double>& values) {
    const items::Ref ref = items::parse(name);
    for (double x : values) input::checkItemValue("", ref, x);  // InputError, as the reader words it
    if (ref.item->integer) {
        DataSet probe;
        for (double x : values) items::set(probe, ref, x);  // refuses a fraction
    }
    return ref;
}

// The points of a study with the warnings of its data set and its run record.
py::tuple studyResult(const std::vector<study::Point>& points, double sign, const std::vector<std::string>& warnings,
                      const app::RunRecord& record, bool thermal = false, py::object pictures = py::none()) {
    py::list rows;
    for (const study::Point& p : points) rows.append(pointTuple(p, sign, thermal));
    return py::make_tuple(rows, textList(warnings), recordDict(record), pictures);
}

// Every point of a study through the engine, the data set through the setup.
// The thermal mode of a study from the Python settings (None: isothermal).
std::optional<study::ThermalMode> thermalModeOf(const py::object& settings, const DataSet& ds,
                                                const std::vector<items::Ref>& varied) {
    if (settings.is_none()) return std::nullopt;
    return study::thermalMode(settingsFromDict(py::cast<py::dict>(settings)), ds, varied);  // ValueError
}

// Every point of a study through the engine, the data set through the setup;
// `axes` given: the cartesian product by study::run (a thermal study's
// points that fail from their own start start again from a neighbour).
py::tuple runStudy(const DataSet& ds, const std::string& label, std::size_t count, const study::SampleOf& sample,
                   int jobs, double sign, const study::ThermalMode* thermal = nullptr,
                   const std::vector<study::Axis>* axes = nullptr) {
    const analysis::ExecutionContext context = app::withJobs(moduleContext(), jobs);
    const unsigned concurrent = study::concurrentPoints(context, count);
    const std::vector<std::string> warnings = setup::acceptValues(ds, label, context, concurrent);
    const app::RunClock clock(context, concurrent);
    const std::vector<study::Point> points = interruptible(context, [&](const analysis::ExecutionContext& exec) {
        return axes ? study::run(ds, *axes, exec, thermal) : study::runPoints(ds, count, sample, exec, thermal);
    });
    const app::RunRecord record = clock.finish(study::nodeUpdates(points), study::solveUse(points));
    py::object pictures = py::none();
    if (axes != nullptr && axes->size() <= 2) {
        std::optional<plots::WindowLabels> heatBalance;
        if (thermal != nullptr) {
            heatBalance = plots::WindowLabels{"inlet " + plots::number(thermal->options.inletC, 4) + " °C, " +
                                                  plots::typesetUnits(thermal->lubricant(ds).description()),
                                              ""};
        }
        pictures = py::cast(PictureSource::ofStudy(ds, points, *axes, pictureName(label), heatBalance));
    }
    return studyResult(points, sign, warnings, record, thermal != nullptr, pictures);
}

py::tuple sweep(const py::dict& items, const std::string& label,
                const std::vector<std::pair<std::string, std::vector<double>>>& axesIn, int jobs,
                const std::string& sign, const py::object& settings) {
    const double factor = signFactor(sign);
    const DataSet ds = fromDict(items);
    std::vector<study::Axis> axes;
    std::vector<items::Ref> varied;
    for (const auto& [name, values] : axesIn) {
        axes.push_back({itemRef(name, values), values});
        varied.push_back(axes.back().item);
    }
    const std::size_t count = study::pointCount(axes);  // refuses an empty or too large study
    study::checkItems(ds, axes, label);  // values no data set may hold, items it does not have
    const std::optional<study::ThermalMode> mode = thermalModeOf(settings, ds, varied);
    return runStudy(ds, label, count, [&](std::size_t i) { return study::combination(axes, i); }, jobs, factor,
                    mode ? &*mode : nullptr, &axes);
}

py::tuple runSamples(const py::dict& items, const std::string& label,
                     const std::vector<std::vector<std::pair<std::string, double>>>& in, int jobs,
                     const std::string& sign, const py::object& settings) {
    const double factor = signFactor(sign);
    const DataSet ds = fromDict(items);
    std::vector<study::Sample> samples;
    std::vector<items::Ref> varied;
    samples.reserve(in.size());
    for (const auto& changes : in) {
        study::Sample s;
        for (const auto& [name, value] : changes) {
            s.emplace_back(itemRef(name, {value}), value);
            varied.push_back(s.back().first);
        }
        samples.push_back(std::move(s));
    }
    study::checkItems(ds, samples, label);  // values no data set may hold, items it does not have
    const std::optional<study::ThermalMode> mode = thermalModeOf(settings, ds, varied);
    return runStudy(ds, label, samples.size(), [&](std::size_t i) { return samples[i]; }, jobs, factor,
                    mode ? &*mode : nullptr);
}

// The coefficient table over `speeds` [rpm] in `frame`: the columns of
// app::kCoefficientColumns and the status, one value per speed given (NaN
// where the point did not complete), the speeds that did not complete and why, the warnings of the
// data set and the run record.
py::tuple coefficientTable(const py::dict& items, const std::string& label, const std::vector<double>& speeds,
                           int jobs, const py::object& settings, const std::string& frameName) {
    const CoefficientFrame frame = parseCoefficientFrame(frameName);  // ValueError
    const DataSet ds = fromDict(items);
    if (speeds.empty()) throw std::invalid_argument("coefficient_table needs at least one speed");
    study::Axis axis{items::parse("OBR"), speeds};
    study::pointCount({axis});  // refuses too many speeds
    study::checkItems(ds, std::vector<study::Axis>{axis}, label);
    const std::optional<study::ThermalMode> mode = thermalModeOf(settings, ds, {axis.item});
    const analysis::ExecutionContext context = app::withJobs(moduleContext(), jobs);
    const unsigned concurrent = study::concurrentPoints(context, speeds.size());
    const std::vector<std::string> warnings = setup::acceptValues(ds, label, context, concurrent);
    const app::RunClock clock(context, concurrent);
    const std::vector<study::Point> points = interruptible(context, [&](const analysis::ExecutionContext& exec) {
        return app::speedPoints(ds, speeds, exec, mode ? &*mode : nullptr);
    });
    const app::CoefficientTable table = app::coefficientTable(speeds, points, frame);
    py::dict columns;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        columns[py::str(std::string(app::kCoefficientColumns[c]))] = py::array_t<double>(
            static_cast<py::ssize_t>(table.columns[c].size()), table.columns[c].data());
    }
    columns[py::str(std::string(app::kStatusColumn))] = table.status;
    py::list missing;
    for (std::size_t i = 0; i < speeds.size(); ++i)
        if (!table.completed[i]) missing.append(py::make_tuple(speeds[i], table.status[i]));
    return py::make_tuple(columns, missing, textList(warnings), recordDict(clock.finish(study::nodeUpdates(points), study::solveUse(points))));
}

// Refuses a value of an item that the reader could not have read (NaN, an
// infinity, an integer beyond an int), with the reader's words.
void checkItem(const std::string& label, const std::string& key, const py::handle& value) {
    const items::Ref ref = items::parse(key);
    if (ref.item->integer && py::hasattr(value, "__index__")) {
        const py::object whole = value.attr("__index__")();
        int overflow = 0;
        const long long v = PyLong_AsLongLongAndOverflow(whole.ptr(), &overflow);
        if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
        if (overflow != 0 || v < INT_MIN || v > INT_MAX) {
            input::refuseIntegerText(label, ref, std::string(py::str(whole)));
        }
        return;
    }
    const double v = PyFloat_AsDouble(value.ptr());
    if (v == -1.0 && PyErr_Occurred()) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
        PyErr_Clear();
        throw input::InputError(input::itemPlace(label, ref) + ": " +
                                input::realOutOfRange(std::string(py::str(value))));
    }
    input::checkItemValue(label, ref, v);
}

// The study's refusals before it starts: values no data set may hold, items
// the data set does not have.
void checkSamples(const py::dict& items, const std::vector<std::vector<std::pair<std::string, double>>>& in,
                  const std::string& label) {
    const DataSet ds = fromDict(items);
    std::vector<study::Sample> samples;
    samples.reserve(in.size());
    for (const auto& changes : in) {
        study::Sample s;
        for (const auto& [name, value] : changes) s.emplace_back(itemRef(name, {value}), value);
        samples.push_back(std::move(s));
    }
    study::checkItems(ds, samples, label);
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
    // Refused input: InputError (a ValueError), with the command line's
    // message; a fault of the program: InternalError (a RuntimeError).
    static py::exception<talwen::input::InputError> inputError(m, "InputError", PyExc_ValueError);
    static py::exception<std::exception> internalError(m, "InternalError", PyExc_RuntimeError);
    py::register_exception_translator([](std::exception_ptr p) {
        if (!p) return;
        try {
            std::rethrow_exception(p);
        } catch (const py::builtin_exception& e) {
            e.set_error();
        } catch (const talwen::input::InputError& e) {
            PyErr_SetString(inputError.ptr(), e.what());
        } catch (const std::invalid_argument& e) {
            PyErr_SetString(inputError.ptr(), e.what());
        } catch (const std::bad_alloc&) {
            PyErr_SetString(PyExc_MemoryError, "out of memory");
        } catch (const std::exception& e) {
            PyErr_SetString(internalError.ptr(), (std::string("internal error: ") + e.what()).c_str());
        }
    });
    moduleContext();  // the environment is read once, here
    py::class_<PictureSource, std::shared_ptr<PictureSource>>(m, "PictureSource")
        .def("draw", &PictureSource::draw,
             "The pictures as (name, caption, svg): the SVG documents the command line writes with --plots");
    m.def(
        "set_memory_limit",
        [](const py::object& size) {
            moduleContext().memoryLimit = py::isinstance<py::str>(size)
                                              ? talwen::input::parseMemorySize(size.cast<std::string>())
                                              : size.cast<std::uint64_t>();
        },
        py::arg("size"));
    m.def("memory_limit", [] { return moduleContext().memoryLimit; });
    // How every later calculation searches the equilibrium ("classic": the
    // step search, continued by Newton's method where it has used its ISOM
    // evaluations; "newton": Newton's method from the start position).
    m.def(
        "set_equilibrium",
        [](const std::string& method) {
            if (method != "classic" && method != "newton")
                throw std::invalid_argument("equilibrium = '" + method + "': must be classic or newton");
            moduleContext().equilibrium = method == "newton" ? talwen::analysis::EquilibriumMethod::Newton
                                                              : talwen::analysis::EquilibriumMethod::Classic;
        },
        py::arg("method"));
    m.def("equilibrium", [] {
        return std::string(moduleContext().equilibrium == talwen::analysis::EquilibriumMethod::Newton ? "newton" : "classic");
    });
    m.def("check_item", &checkItem, py::arg("label"), py::arg("key"), py::arg("value"),
          "Raises InputError for a value the reader could not have read for the item");
    m.def("check_samples", &checkSamples, py::arg("items"), py::arg("samples"), py::arg("label"));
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
    m.def("thermal_fields", [] { return kThermalFields; });
    m.def("sweep", &sweep, py::arg("items"), py::arg("label"), py::arg("axes"), py::arg("jobs"), py::arg("sign"),
          py::arg("thermal") = py::none());
    m.def("run_samples", &runSamples, py::arg("items"), py::arg("label"), py::arg("samples"), py::arg("jobs"),
          py::arg("sign"), py::arg("thermal") = py::none());
    m.def("coefficient_table", &coefficientTable, py::arg("items"), py::arg("label"), py::arg("speeds"),
          py::arg("jobs"), py::arg("thermal"), py::arg("frame"));
}
