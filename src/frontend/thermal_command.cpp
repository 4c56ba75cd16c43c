/*
 * Implements `talwen thermal`. After registering its options, it reads the data set, the options
 * and the lubricant, then runs the heat-balance iteration; each calculation of that iteration
 * computes an operating point through a callback that also sums the node updates. A text report
 * and thermalJson are both drawn from the same ThermalResult: the iteration history, the final
 * temperatures and flows, and the checks. The full results and pictures appear only when the
 * balance converged with a point. Refused input or a failed write returns kExitInputError, an
 * interrupt returns its own status, and non-convergence returns kExitAborted after the outputs are
 * written.
 */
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
#include <utility>

#include "analysis/operating_point.hpp"
#include "app/classic.hpp"
#include "app/safety.hpp"
#include "app/setup.hpp"
#include "app/thermal_point.hpp"
#include "io/checks.hpp"
#include "io/reader.hpp"
#include "io/text.hpp"
#include "frontend/command.hpp"
#include "frontend/html_report.hpp"
#include "frontend/json_output.hpp"
#include "frontend/plots_module.hpp"
#include "frontend/thermal_options.hpp"
#include "model/names.hpp"
#include "thermal/thermal.hpp"

namespace talwen::frontend {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

#if defined(__MINGW32__)  // the C99 printf (__USE_MINGW_ANSI_STDIO), not msvcrt's
// The format attribute lets the compiler check the arguments against fmt. MinGW needs gnu_printf
// because its C99 printf is the one in use.
std::string line(const char* fmt, ...) __attribute__((format(gnu_printf, 1, 2)));
#else
std::string line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
#endif
// Formats in two passes. The first vsnprintf, given a null buffer, only measures the length; the
// second writes into a string of that size. va_copy is needed because the first pass uses up args.
// size()+1 leaves room for the terminating NUL, which lands in the string's own terminator. A
// negative n gives just "\n"; "%d" with 42 gives n = 2 and "42\n".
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

// A non-finite value prints "-". Checks in C get two decimals and all others %.4e, so 85.126 C
// shows as "85.13" and 1.5e-5 shows as "1.5000e-05".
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

// Builds the text report: the lubricant and options, one row per iteration, then the final state,
// the results and the checks. r may be null, and then the results block is left out.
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
    if (opt.heatBalance == thermal::HeatBalance::Outflow) {
        t += line("heat balance: outflow (the oil flow QC carries the heat)");
    } else {
        t += line("heat balance: raimondi-boyd (inflow Q less half the side leakage Qs carries the heat), "
                  "carry-over %.3g", opt.carryOver);
    }
    t += '\n';
    t += line("  IT   T_EFF[C]   ETA[PA*S]    RO[KG/M3]    GM[KW]      QC[M**3/S]   T_OUT[C]   T_BAL[C]  CHANGE[K]"
              "  Q_HEAT[M**3/S]");
    // An iteration that ended early has no GM, QC or outlet temperature, so its row stops at the
    // density and gives the reason.
    for (const thermal::Iteration& it : res.iterations) {
        if (!it.point.completed) {
            t += line("%4d %10.3f %12.5e %9.2f  ended early: %s", it.number, it.effectiveC, it.viscosity, it.density,
                      it.point.reason.c_str());
            continue;
        }
        t += line("%4d %10.3f %12.5e %9.2f %12.5e %12.5e %10.3f %10.3f %9.3f  %12.5e", it.number, it.effectiveC,
                  it.viscosity, it.density, it.point.GM_kW, it.point.QC_m3_s, it.outletC, it.balanceEffectiveC,
                  it.change, it.heatFlow);
    }
    t += '\n';
    // An unconverged run ends the report here, without temperatures, results or checks.
    // res.completed tells NOT CONVERGED apart from ABORTED.
    if (!res.converged) {
        t += line("%s: %s", res.completed ? "NOT CONVERGED" : "ABORTED", res.reason.c_str());
        return t;
    }
    const std::size_t n = res.iterations.size();
    t += line("converged after %zu operating-point calculation%s", n, n == 1 ? "" : "s");
    t += line("temperatures: inlet %.2f C, effective %.2f C, outlet %.2f C", res.inletC, res.effectiveC,
              res.outletC);
    t += line("at the effective temperature: viscosity %.5e Pa s, density %.2f kg/m3", res.viscosity, res.density);
    // The share of Q is guarded against a zero inflow, which gives 0.0. A heat flow of 2e-5 with
    // an inflow of 4e-5 gives 50.0 %.
    t += line("flows: inflow Q %.5e m3/s, side leakage Qs %.5e m3/s, carrying the heat %.5e m3/s (%.1f %% of Q), "
              "QC %.5e m3/s",
              res.final.inflow_m3_s, res.final.sideLeakage_m3_s, res.heatFlow,
              res.final.inflow_m3_s > 0 ? 100.0 * res.heatFlow / res.final.inflow_m3_s : 0.0, res.final.QC_m3_s);
    t += '\n';
    if (r) {
        const OperatingResults& s = r->results;
        t += line("  EPS     GAM[DEG]  FI[DEG]   GM[KW]       QC[M**3/S]   PMAX[N/M**2] HMIN[M]      OMEGAGR[RAD/S]");
        t += line("  %.4f %8.2f %8.2f  %.5e  %.5e  %.5e  %.5e  %.5e", s.eps, s.gamDeg, s.fiDeg, s.powerLoss, s.oilFlow, s.pmax,
                  s.hmin, r->dynamics.OMEGAGR);
        // reportOrder returns eight values: the first four stiffness terms, printed as C, and the
        // last four damping terms, printed as D, in the order 11, 21, 12, 22.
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
    // Counts the failed checks for the plural in the verdict; one failure reads "1 check failed".
    int failed = 0;
    for (const thermal::Check& c : res.checks) failed += c.ok ? 0 : 1;
    t += failed == 0 ? line("verdict: all checks passed") : line("verdict: %d check%s failed", failed,
                                                                   failed == 1 ? "" : "s");
    return t;
}

json thermalJson(const thermal::Lubricant& lub, const thermal::Options& opt, const thermal::ThermalResult& res) {
    json iterations = json::array();
    for (const thermal::Iteration& it : res.iterations) {
        // An iteration that ended early carries only its properties and its reason, without flows
        // or temperatures.
        if (!it.point.completed) {
            iterations.push_back({{"iteration", it.number},
                                  {"effective_C", it.effectiveC},
                                  {"viscosity_Pa_s", it.viscosity},
                                  {"density_kg_m3", it.density},
                                  {"completed", false},
                                  {"reason", it.point.reason}});
            continue;
        }
        iterations.push_back({{"iteration", it.number},
                              {"effective_C", it.effectiveC},
                              {"viscosity_Pa_s", it.viscosity},
                              {"density_kg_m3", it.density},
                              {"completed", true},
                              {"from_last_equilibrium", it.fromLastEquilibrium},
                              {"GM_kW", it.point.GM_kW},
                              {"QC_m3_s", it.point.QC_m3_s},
                              {"inflow_m3_s", it.point.inflow_m3_s},
                              {"side_leakage_m3_s", it.point.sideLeakage_m3_s},
                              {"heat_flow_m3_s", it.heatFlow},
                              {"HMIN_m", it.point.HMIN_m},
                              {"film_minimum_m", it.point.filmMinimum_m},
                              {"film_inlet_C", it.filmInletC},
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
    // The final temperatures, properties and flows are null unless the balance converged. The
    // history and the options are always written.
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
                {"heat_balance", thermal::name(opt.heatBalance)},
                {"carry_over", opt.carryOver},
                {"flow", opt.heatBalance == thermal::HeatBalance::Outflow ? "QC" : "Q - Qs/2"},
                {"inflow_m3_s", number(res.final.inflow_m3_s)},
                {"side_leakage_m3_s", number(res.final.sideLeakage_m3_s)},
                {"heat_flow_m3_s", number(res.heatFlow)},
                {"film_minimum_m", number(res.final.filmMinimum_m)},
                {"start_EPS", number(res.pointData.EPS)},
                {"start_GAM_deg", number(res.pointData.GAM)},
                {"warnings", res.warnings},
                {"lubricant", lubricant},
                {"history", iterations}};
}

}  // namespace

// Adds the thermal subcommand to app and binds its options to o. Returns the subcommand.
CLI::App* addThermalCommand(CLI::App& app, ThermalOptions& o) {
    CLI::App* cmd = app.add_subcommand(
        "thermal", "Operating temperature by heat balance, results at that temperature and design checks");
    cmd->footer(
        "The viscosity is taken at the effective temperature T_eff = T_in + dT/2 with\n"
        "k*GM = rho*c_p*dT*(Q - Qs/2) (raimondi-boyd: inflow Q, side leakage Qs) or dT = k*GM/(rho*c_p*QC)\n"
        "(outflow); the operating point is computed again, from the last equilibrium, until the heat balance\n"
        "gives back T_eff within the tolerance. Without --oil or --nu40/--nu100\n"
        "the data set's viscosity law is used (ILEP; with ILEP = 0 the constant ETA: one calculation).\n"
        "No reports are written and the data set is not touched. Exit status: 0 converged (the checks'\n"
        "verdict is in the output), 1 a calculation ended early or no convergence, 2 refused input,\n"
        "3 internal error, 130/143 stopped by SIGINT/SIGTERM (nothing is written).\n");
    addDataSetOptions(*cmd, o.name, o.directory, "Working directory holding DAN/");
    addThermalOptions(*cmd, o.settings);
    cmd->add_option("--html", o.html,
                    "Write the report (heat balance, design checks, results, coefficients, stability, pictures) "
                    "as one self-contained HTML file to FILE ('-' = standard output, alone)")
        ->type_name("FILE");
    cmd->add_option("--json", o.json, "Write the thermal result, the checks and the results as JSON to FILE "
                                      "('-' = standard output, alone)")
        ->type_name("FILE");
    return cmd;
}

// The input is read inside one accepted() call and the balance solved inside another, so anything
// thrown in either becomes kExitInputError. The report and the documents are then written.
int thermalCommand(const ThermalOptions& o, const analysis::ExecutionContext& context, std::ostream& out,
                   std::ostream& err) {
    const fs::path dir = o.directory;
    std::string name8;
    setup::Accepted in;
    thermal::Options opt;
    std::optional<thermal::Lubricant> lub;
    const auto read = [&] {
        // Called inside read, before the data set is opened.
        documentOnStandardOutput({{"--json", o.json}, {"--html", o.html}});
        name8 = setup::dataSetName(dir, o.name);
        in = setup::open(dir, name8, context);
        opt = thermal::optionsFor(o.settings);
        lub = thermal::lubricantFor(o.settings, in.data());
        // The options are checked against the chosen lubricant before any calculation starts.
        thermal::checkOptions(*lub, opt);
    };
    if (!accepted(err, read)) return kExitInputError;
    setup::printWarnings(err, in.where.label, in.warnings);
    const DataSet& data = in.data();

    // One calculation at a time: all the threads of the command go to it.
    thermal::ThermalRun run;
    // The clock is given all of the context's threads, matching the single calculation that runs
    // at a time.
    const app::RunClock clock(context, context.threads);
    long long nodeUpdates = 0;  // of every calculation of the heat balance
    bool first = true;
    // solveOperatingPoint calls the lambda once per calculation with the data set to compute, d.
    // run holds the result and, when there is one, the final point.
    const auto solve = [&] {
        run = thermal::solveOperatingPoint(data, *lub, opt, [&](const DataSet& d) {
            NullEvents events;
            OperatingPoint op = analysis::computeOperatingPoint(d, events, context);
            // std::exchange makes the test pause happen only during the first calculation.
            if (std::exchange(first, false)) safety::testPause("thermal-point", context.cancel);
            nodeUpdates += op.nodeUpdates;
            return op;
        });
    };
    if (!accepted(err, solve)) return kExitInputError;
    // A cancel during solving returns the interrupt status before anything is printed or written.
    if (context.cancel.requested()) return interrupted(err, "thermal");
    const thermal::ThermalResult& res = run.result;
    // The warnings of the run, as `run` gives them: after the data set's
    // implausible values (above), what the heat balance and the film say,
    // and the notes on the dynamics of the final point.
    setup::printWarnings(err, in.where.label, res.warnings);
    if (res.converged && run.point) explainDynamics(run.point->dynamics, in.where.label, err);

    // The results are shown only when the balance converged and produced a point. Otherwise the
    // report and the JSON leave them out.
    const OperatingPoint* results = res.converged && run.point ? &*run.point : nullptr;
    try {
        // The text report is skipped when either document goes to standard output, so that
        // document stands alone there.
        if (o.json != "-" && o.html != "-") {
            out << report(name8, *lub, opt, res, results);
            out.flush();
        }
        if (!o.json.empty() || !o.html.empty()) {
            // For example, "not converged: " followed by the reason, or "completed" when the
            // balance converged.
            const std::string status =
                res.converged ? "completed" : (res.completed ? "not converged: " : "aborted: ") + res.reason;
            // Without a converged point, the document holds only the data set's name and its
            // inputs.
            json j = results ? runJson(name8, data, *results)
                             : json{{"data_set", trimName(name8)}, {"input", dataSetJson(data)}};
            j["status"] = status;
            // The data set's warnings come first, then the run's.
            std::vector<std::string> warnings = in.warnings;
            warnings.insert(warnings.end(), res.warnings.begin(), res.warnings.end());
            j["warnings"] = warnings;
            j["thermal"] = thermalJson(*lub, opt, res);
            j["checks"] = checksJson(res.checks);
            j["verdict"] = verdictJson(res.converged, res.allChecksOk);
            j["run"] = runRecordJson(clock.finish(nodeUpdates));
            if (!o.json.empty()) writeOutput(o.json, j.dump(1) + '\n', out);
            if (!o.html.empty()) {
                std::vector<plots::Picture> pictures;
                // Pictures are drawn only from a converged point.
                if (results) pictures = runPictures(*results, name8);
                writeOutput(o.html, runReportHtml(j, pictures, reportMaking()), out);
            }
        }
    } catch (const std::runtime_error& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }
    // A balance that did not converge still writes all its outputs first, then exits with
    // kExitAborted.
    if (!res.converged) {
        err << "talwen: " << (res.completed ? "thermal: not converged: " : "thermal: aborted: ") << res.reason
            << '\n';
        return kExitAborted;
    }
    return kExitCompleted;
}

}  // namespace talwen::frontend
