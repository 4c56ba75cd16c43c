#include "frontend/thermal_command.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "analysis/operating_point.hpp"
#include "app/classic.hpp"
#include "io/checks.hpp"
#include "io/reader.hpp"
#include "io/text.hpp"
#include "frontend/json_output.hpp"
#include "model/names.hpp"
#include "thermal/thermal.hpp"

namespace talwen::frontend {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

std::string line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string line(const char* fmt, ...) {
    va_list args, again;
    va_start(args, fmt);
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, fmt, again);
    va_end(again);
    return text + '\n';
}

thermal::PointSummary summary(const OperatingPoint& r) {
    thermal::PointSummary s;
    if (!r.outcome.completed()) {
        s.completed = false;
        s.reason = reason(r.outcome);
        return s;
    }
    s.GM_kW = r.results.powerLoss;
    s.QC_m3_s = r.results.oilFlow;
    s.HMIN_m = r.results.hmin;
    s.PMAX_Pa = r.results.pmax;
    const DynamicsResult& d = r.dynamics;
    s.OMEGAGR_rad_s = d.OMEGAGR;
    s.rootsValid = d.IER == 0 && d.M >= 1;
    s.maxRootReal = -HUGE_VAL;
    for (int i = 1; i <= d.M; ++i) s.maxRootReal = std::max(s.maxRootReal, d.RR[static_cast<std::size_t>(i)]);
    return s;
}

thermal::Lubricant lubricant(const ThermalOptions& o, const DataSet& ds) {
    const double cp = o.cp.value_or(thermal::kDefaultHeatCapacity);
    const double density = o.density.value_or(ds.RO);
    const double expansion = o.expansion.value_or(thermal::kThermalExpansion);
    if (!o.oil.empty()) {
        return thermal::Lubricant::isoGrade(thermal::parseIsoGrade(o.oil), o.vi.value_or(100.0), density, expansion,
                                            cp);
    }
    if (o.nu40 || o.nu100) {
        if (!o.nu40 || !o.nu100) throw std::invalid_argument("--nu40 and --nu100 go together");
        return thermal::Lubricant::walther(*o.nu40, *o.nu100, density, expansion, cp);
    }
    if (o.density || o.expansion) {
        throw std::invalid_argument("--density and --expansion describe a user oil: give --oil or --nu40/--nu100");
    }
    return thermal::Lubricant::fromDataSet(ds, cp);
}

void requirePositive(const std::optional<double>& v, const char* option) {
    if (v && !(std::isfinite(*v) && *v > 0)) {
        throw std::invalid_argument(std::string(option) + " must be a positive number");
    }
}

std::string checkValue(const thermal::Check& c, double v) {
    if (!std::isfinite(v)) return "-";
    char buffer[64];
    if (c.unit == "C") {
        std::snprintf(buffer, sizeof buffer, "%.2f", v);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.4e", v);
    }
    return buffer;
}

std::string report(const std::string& name8, const thermal::Lubricant& lub, const thermal::Options& opt,
                   const thermal::ThermalResult& res, const OperatingPoint* r) {
    std::string t;
    t += line("TALWEN thermal: %s", name8.c_str());
    t += line("lubricant: %s", lub.description().c_str());
    if (lub.law() == thermal::Lubricant::Law::Walther) {
        t += line("  Walther: log10(log10(nu + 0.7)) = %.6f - %.6f log10(T [K]); density %.1f kg/m3 at 15 C, "
                  "expansion %.3g 1/K",
                  lub.waltherA(), lub.waltherB(), lub.density15(), lub.expansion());
    }
    t += line("inlet %.2f C, heat carried by the oil %.3g, c_p %.0f J/(kg K), tolerance %.3g K", opt.inletC,
              opt.heatToOil, lub.heatCapacity(), opt.tolerance);
    t += '\n';
    t += line("  IT   T_EFF[C]   ETA[PA*S]    RO[KG/M3]    GM[KW]      QC[M**3/S]   T_OUT[C]   T_BAL[C]  CHANGE[K]");
    for (const thermal::Iteration& it : res.iterations) {
        t += line("%4d %10.3f %12.5e %9.2f %12.5e %12.5e %10.3f %10.3f %9.3f", it.number, it.effectiveC, it.viscosity,
                  it.density, it.point.GM_kW, it.point.QC_m3_s, it.outletC, it.balanceEffectiveC, it.change);
    }
    t += '\n';
    if (!res.converged) {
        t += line("%s: %s", res.completed ? "NOT CONVERGED" : "ABORTED", res.reason.c_str());
        return t;
    }
    const std::size_t n = res.iterations.size();
    t += line("converged after %zu operating-point calculation%s", n, n == 1 ? "" : "s");
    t += line("temperatures: inlet %.2f C, effective %.2f C, outlet %.2f C", res.inletC, res.effectiveC,
              res.outletC);
    t += line("at the effective temperature: viscosity %.5e Pa s, density %.2f kg/m3", res.viscosity, res.density);
    t += '\n';
    if (r) {
        const OperatingResults& s = r->results;
        t += line("  EPS     GAM[DEG]  FI[DEG]   GM[KW]       QC[M**3/S]   PMAX[N/M**2] HMIN[M]      OMEGAGR[RAD/S]");
        t += line("  %.4f %8.2f %8.2f  %.5e  %.5e  %.5e  %.5e  %.5e", s.eps, s.gamDeg, s.fiDeg, s.powerLoss, s.oilFlow, s.pmax,
                  s.hmin, r->dynamics.OMEGAGR);
        const std::array<double, 8> c = reportOrder(s.stiffness, s.damping);
        t += line("  C11 C21 C12 C22 [N/M]:    %.5e %.5e %.5e %.5e", c[0], c[1], c[2], c[3]);
        t += line("  D11 D21 D12 D22 [N*S/M]:  %.5e %.5e %.5e %.5e", c[4], c[5], c[6], c[7]);
        t += '\n';
    }
    t += line("  CHECK                VALUE        LIMIT        MARGIN       UNIT    RESULT");
    for (const thermal::Check& c : res.checks) {
        t += line("  %-20s %-12s %-12s %-12s %-7s %s", c.name.c_str(), checkValue(c, c.value).c_str(),
                  checkValue(c, c.limit).c_str(), checkValue(c, c.margin).c_str(), c.unit.c_str(),
                  c.ok ? "ok" : "FAILED");
        if (!c.note.empty()) t += line("    %s", c.note.c_str());
    }
    int failed = 0;
    for (const thermal::Check& c : res.checks) failed += c.ok ? 0 : 1;
    t += failed == 0 ? line("verdict: all checks passed") : line("verdict: %d check%s failed", failed,
                                                                   failed == 1 ? "" : "s");
    return t;
}

json thermalJson(const thermal::Lubricant& lub, const thermal::Options& opt, const thermal::ThermalResult& res) {
    json iterations = json::array();
    for (const thermal::Iteration& it : res.iterations) {
        iterations.push_back({{"iteration", it.number},
                              {"effective_C", it.effectiveC},
                              {"viscosity_Pa_s", it.viscosity},
                              {"density_kg_m3", it.density},
                              {"GM_kW", it.point.GM_kW},
                              {"QC_m3_s", it.point.QC_m3_s},
                              {"HMIN_m", it.point.HMIN_m},
                              {"outlet_C", it.outletC},
                              {"balance_effective_C", it.balanceEffectiveC},
                              {"change_K", it.change}});
    }
    json lubricant{{"description", lub.description()},
                   {"law", lub.law() == thermal::Lubricant::Law::Walther ? "walther" : "data_set"},
                   {"heat_capacity_J_kgK", lub.heatCapacity()}};
    if (lub.law() == thermal::Lubricant::Law::Walther) {
        lubricant["nu40_mm2_s"] = lub.nu40();
        lubricant["nu100_mm2_s"] = lub.nu100();
        lubricant["walther_A"] = lub.waltherA();
        lubricant["walther_B"] = lub.waltherB();
        lubricant["density15_kg_m3"] = lub.density15();
        lubricant["expansion_1_K"] = lub.expansion();
    } else {
        lubricant["ILEP"] = lub.ILEP();
    }
    const auto number = [&](double v) { return res.converged ? json(v) : json(nullptr); };
    return json{{"inlet_C", res.inletC},
                {"effective_C", number(res.effectiveC)},
                {"outlet_C", number(res.outletC)},
                {"viscosity_Pa_s", number(res.viscosity)},
                {"density_kg_m3", number(res.density)},
                {"iterations", res.iterations.size()},
                {"converged", res.converged},
                {"reason", res.reason},
                {"heat_to_oil", opt.heatToOil},
                {"tolerance_K", opt.tolerance},
                {"flow", "QC"},
                {"lubricant", lubricant},
                {"history", iterations}};
}

json checksJson(const thermal::ThermalResult& res) {
    json checks = json::array();
    for (const thermal::Check& c : res.checks) {
        checks.push_back({{"name", c.name},
                          {"value", c.value},
                          {"limit", c.limit},
                          {"margin", c.margin},
                          {"ok", c.ok},
                          {"unit", c.unit},
                          {"kind", c.upperLimit ? "max" : "min"},
                          {"note", c.note}});
    }
    return checks;
}

}  // namespace

CLI::App* addThermalCommand(CLI::App& app, ThermalOptions& o) {
    CLI::App* cmd = app.add_subcommand(
        "thermal", "Operating temperature by heat balance, results at that temperature and design checks");
    cmd->footer(
        "The viscosity is taken at the effective temperature T_eff = (T_in + T_out)/2 with\n"
        "T_out = T_in + k*GM/(rho*c_p*QC); the operating point is computed again from the data set's own\n"
        "start until the heat balance gives back T_eff within the tolerance. Without --oil or --nu40/--nu100\n"
        "the data set's viscosity law is used (ILEP; with ILEP = 0 the constant ETA: one calculation).\n"
        "No reports are written and the data set is not touched. Exit status: 0 converged (the checks'\n"
        "verdict is in the output), 1 a calculation ended early or no convergence, 2 refused input.\n");
    cmd->add_option("name", o.name, "Data set DAN/NAME.DAN (default: the one named in DAN/AANAZWA)")->type_name("NAME");
    cmd->add_option("-C,--directory", o.directory, "Working directory holding DAN/")
        ->check(CLI::ExistingDirectory.description(""))
        ->type_name("DIR");
    cmd->add_option("--inlet", o.inlet, "Oil supply temperature [C]")->required()->type_name("T_C");
    CLI::Option* oil = cmd->add_option("--oil", o.oil, "ISO viscosity grade, e.g. VG46 (nu at 40 C = the grade)")
                           ->type_name("VG");
    cmd->add_option("--vi", o.vi, "Viscosity index of the --oil grade (default 100)")->type_name("VI")->needs(oil);
    CLI::Option* nu40 = cmd->add_option("--nu40", o.nu40, "Kinematic viscosity at 40 C [mm2/s]")->type_name("MM2S");
    CLI::Option* nu100 =
        cmd->add_option("--nu100", o.nu100, "Kinematic viscosity at 100 C [mm2/s]")->type_name("MM2S");
    oil->excludes(nu40)->excludes(nu100);
    nu40->needs(nu100);
    nu100->needs(nu40);
    cmd->add_option("--density", o.density,
                    "Density of the oil at 15 C [kg/m3] (--oil, --nu40; default: the data set's RO)")
        ->type_name("KG_M3");
    cmd->add_option("--expansion", o.expansion,
                    "Thermal expansion coefficient of the oil [1/K] (default 6.5e-4; 0 = constant density)")
        ->type_name("PER_K");
    cmd->add_option("--cp", o.cp, "Specific heat capacity [J/(kg K)] (default 2000)")->type_name("J_KGK");
    cmd->add_option("--heat-to-oil", o.heatToOil, "Fraction of the power loss carried away by the oil")
        ->type_name("F")
        ->capture_default_str();
    cmd->add_option("--tolerance", o.tolerance, "Convergence tolerance of the effective temperature [K]")
        ->type_name("K")
        ->capture_default_str();
    cmd->add_option("--max-iterations", o.maxIterations, "Most operating-point calculations")
        ->type_name("N")
        ->capture_default_str();
    cmd->add_option("--start", o.start,
                    "Temperature of the first calculation [C] (default: the inlet; a warmer start helps a "
                    "viscous oil whose point at the inlet temperature cannot be computed)")
        ->type_name("T_C");
    cmd->add_option("--h-lim", o.hLim, "Least minimum film thickness [m] (default by diameter: 3..10 um)")
        ->type_name("M");
    cmd->add_option("--t-max", o.tMax, "Highest oil outlet temperature [C] (default 100)")->type_name("C");
    cmd->add_option("--p-max", o.pMax, "Highest mean specific load W/(L*D) [Pa] (default 5e6)")->type_name("PA");
    cmd->add_option("--json", o.json, "Write the thermal result, the checks and the results as JSON to FILE "
                                      "('-' = standard output, alone)")
        ->type_name("FILE");
    return cmd;
}

int thermalCommand(const ThermalOptions& o, std::ostream& out, std::ostream& err) {
    const fs::path dir = o.directory;
    std::string name8;
    DataSet data;
    thermal::Options opt;
    std::optional<thermal::Lubricant> lub;
    try {
        name8 = o.name.empty() ? input::readControlName(dir / "DAN" / "AANAZWA", "DAN/AANAZWA")
                               : input::paddedName(o.name);
        const std::string label = "DAN/" + name8 + ".DAN";
        const std::optional<std::string> text = input::readWholeFile(dir / "DAN" / (name8 + ".DAN"));
        if (!text) throw input::InputError(label + ": cannot open the data set");
        data = input::DANE(*text, label).data;
        input::validate(data, label);

        requirePositive(o.hLim, "--h-lim");
        requirePositive(o.pMax, "--p-max");
        if (o.tMax && !std::isfinite(*o.tMax)) throw std::invalid_argument("--t-max must be a number");
        opt.inletC = *o.inlet;
        opt.heatToOil = o.heatToOil;
        opt.tolerance = o.tolerance;
        opt.maxIterations = o.maxIterations;
        opt.startC = o.start;
        opt.limits.minimumFilm_m = o.hLim;
        if (o.tMax) opt.limits.maxOutletC = *o.tMax;
        if (o.pMax) opt.limits.maxSpecificLoad_Pa = *o.pMax;
        lub = lubricant(o, data);
    } catch (const std::exception& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }

    std::optional<OperatingPoint> last;
    const thermal::PointFunction point = [&last](const DataSet& d) {
        NullEvents log;
        OperatingPoint r = analysis::computeOperatingPoint(d, log);
        const thermal::PointSummary s = summary(r);
        last = std::move(r);
        return s;
    };
    thermal::ThermalResult res;
    try {
        res = thermal::solve(data, *lub, opt, point);
    } catch (const std::invalid_argument& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }

    const OperatingPoint* results = res.converged && last ? &*last : nullptr;
    try {
        if (o.json != "-") {
            out << report(name8, *lub, opt, res, results);
            out.flush();
        }
        if (!o.json.empty()) {
            const std::string status =
                res.converged ? "completed" : (res.completed ? "not converged: " : "aborted: ") + res.reason;
            json j = results ? runJson(name8, data, *results)
                             : json{{"data_set", trimName(name8)}, {"input", dataSetJson(data)}};
            j["status"] = status;
            j["thermal"] = thermalJson(*lub, opt, res);
            j["checks"] = checksJson(res);
            j["verdict"] = !res.converged ? json(nullptr) : json(res.allChecksOk ? "pass" : "fail");
            writeOutput(o.json, j.dump(1) + '\n', out);
        }
    } catch (const std::exception& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }
    if (!res.converged) {
        err << "talwen: " << (res.completed ? "thermal: not converged: " : "thermal: aborted: ") << res.reason
            << '\n';
        return kExitAborted;
    }
    return kExitCompleted;
}

}  // namespace talwen::frontend
