// `talwen sweep`: a study over data-set items. A sweep over speed or load
// (--speed, --load) is a study of one axis, OBR or WZ, with the same table,
// CSV, JSON, HTML report and charts as --vary gives.
#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "app/classic.hpp"
#include "app/coefficient_table.hpp"
#include "app/context.hpp"
#include "app/setup.hpp"
#include "app/study.hpp"
#include "frontend/cli.hpp"
#include "frontend/command.hpp"
#include "frontend/csv_output.hpp"
#include "frontend/json_output.hpp"
#include "frontend/html_report.hpp"
#include "frontend/progress.hpp"
#include "frontend/study_output.hpp"
#include "io/checks.hpp"
#include "io/reader.hpp"
#include "io/text.hpp"
#include "frontend/plots_module.hpp"
#include "plots/labels.hpp"
#include "plots/units.hpp"
#include "plots/window_plot.hpp"
#include "thermal/settings.hpp"

namespace talwen::frontend {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Builds the study JSON's "thermal" object. It reports the given minimum film, or null when none
// was given, and beside it the default that the film rule derives from the diameter D:
// trumplerMinimumFilm under FilmRule::Trumpler, otherwise defaultMinimumFilm. Both the film value
// and the rule are written so a reader can tell which limit the checks applied.
json settingsJson(const study::ThermalMode& mode, const std::string& lubricant, const DataSet& data) {
    const thermal::Limits& l = mode.options.limits;
    return json{{"lubricant", lubricant},
                {"inlet_C", mode.options.inletC},
                {"heat_to_oil", mode.options.heatToOil},
                {"heat_balance", thermal::name(mode.options.heatBalance)},
                {"carry_over", mode.options.carryOver},
                {"tolerance_K", mode.options.tolerance},
                {"limits",
                 {{"minimum_film_m", l.minimumFilm_m ? json(*l.minimumFilm_m) : json(nullptr)},
                  {"minimum_film_default_m", l.filmRule == thermal::FilmRule::Trumpler ? thermal::trumplerMinimumFilm(data.D) : thermal::defaultMinimumFilm(data.D)},
                  {"minimum_film_rule", l.filmRule == thermal::FilmRule::Trumpler ? "trumpler" : "diameter"},
                  {"outlet_C", l.maxOutletC},
                  {"specific_load_Pa", l.maxSpecificLoad_Pa}}}};
}

// The limits of the checks, as the window chart names them.
std::string limitsText(const thermal::Limits& l, const DataSet& data) {
    // hLim is the limit that minimumFilmLimit picks for the diameter D. It is scaled by 1e6 to
    // show micrometres and the specific load is divided by 1e6 to show MPa, so a limit of 2.5e6 Pa
    // reads as MPa. The rule's name is appended only when no explicit film was given.
    const double hLim = thermal::minimumFilmLimit(l, data.D);
    return "limits: h min ≥ " + plots::number(hLim * 1e6, 3) + " µm" +
           (l.minimumFilm_m ? "" : l.filmRule == thermal::FilmRule::Trumpler ? " (Trumpler)" : " (by diameter)") + ", outlet ≤ " + plots::number(l.maxOutletC, 4) +
           " °C, W/(L·D) ≤ " + plots::number(l.maxSpecificLoad_Pa / 1e6, 3) +
           " MPa, running speed below the stability limit";
}

}  // namespace

// Parses and checks the options, opens the data set, runs every point of the study, reports
// counted warnings on err and then writes the table, CSV, JSON, coefficient table, charts and HTML
// report that were asked for. It returns kExitInputError for refused input or a failed write, the
// interrupt status after a cancel, and kExitCompleted otherwise.
int sweepCommand(const SweepOptions& o, const analysis::ExecutionContext& context, std::ostream& out,
                 std::ostream& err) {
    const fs::path dir = o.directory;
    // The execution context with the --jobs thread count applied; every later step uses exec, not
    // context.
    const analysis::ExecutionContext exec = app::withJobs(context, o.jobs);
    std::string name8;
    std::vector<study::Axis> axes;
    setup::Accepted in;
    std::optional<study::ThermalMode> thermalMode;
    std::string lubricantText;
    bool documentOnStdout = false;
    // a sweep over the speed or the load alone
    const bool oneOfSpeedAndLoad = o.vary.empty() && !o.thermal;
    // Every argument check, the axis parsing and the opening of the data set happen inside this
    // lambda, so accepted() can report anything it throws on err and the command ends with
    // kExitInputError before any point is computed.
    const auto read = [&] {
        if (oneOfSpeedAndLoad) {
            if (o.speed.empty() && o.load.empty()) throw std::invalid_argument("give one of --speed and --load");
            if (!o.speed.empty() && !o.load.empty()) {
                throw std::invalid_argument("--speed excludes --load in a sweep of one of them (with --vary or "
                                            "--thermal both make a study over speed and load)");
            }
        } else if (!o.coefficients.empty()) {
            if (!o.vary.empty() || !o.load.empty() || o.speed.empty()) {
                throw std::invalid_argument("--coefficients takes a speed sweep (--speed) without --vary or --load");
            }
            // The older signed table is refused in this branch, which leaves --frame as the only
            // choice of coefficient table for a thermal sweep.
            if (!o.coefficientsSign.empty()) {
                throw std::invalid_argument("--coefficients-sign writes the older isothermal table; with --thermal "
                                            "use --frame rotor|film");
            }
        }
        // Axes are pushed in a fixed order: OBR from --speed first, then WZ from --load, then each
        // --vary. When --coefficients passes the checks, --speed is given and --vary and --load
        // are not, so axes[0] is always the speed axis that the coefficient tables read.
        if (!o.speed.empty()) axes.push_back(study::parseAxis("OBR=" + o.speed));
        if (!o.load.empty()) axes.push_back(study::parseAxis("WZ=" + o.load));
        for (const std::string& v : o.vary) axes.push_back(study::parseAxis(v));
        // This catches a one-axis sweep given --load together with --coefficients, which the first
        // branch lets through.
        if (!o.coefficients.empty() && o.speed.empty()) {
            throw std::invalid_argument("--coefficients needs a speed sweep (--speed)");
        }
        // The number of points over all axes. It sets how many are computed at once when the data
        // set is opened and when the clock is started.
        const std::size_t count = study::pointCount(axes);
        // A study of more than two axes is refused for --plots only. The same case with --html
        // writes a report without charts (see the condition before studyPictures).
        if (!o.plots.empty() && axes.size() > 2) {
            throw std::invalid_argument("--plots draws studies of one or two items (" + std::to_string(axes.size()) +
                                        " are varied)");
        }
        // Records whether a document goes to standard output. The printed table is then left out
        // so that document stands alone.
        documentOnStdout = documentOnStandardOutput(
            {{"--csv", o.csv}, {"--json", o.json}, {"--coefficients", o.coefficients}, {"--html", o.html}});
        name8 = setup::dataSetName(dir, o.name);
        in = setup::open(dir, name8, exec, study::concurrentPoints(exec, count));
        study::checkItems(in.data(), axes, in.where.label);
        // The thermal mode receives the item of every axis. The lubricant's description is kept
        // because the table header, the JSON, the coefficient table and the chart labels all
        // repeat it.
        if (o.thermal) {
            std::vector<items::Ref> varied;
            for (const study::Axis& a : axes) varied.push_back(a.item);
            thermalMode = study::thermalMode(o.thermalSettings, in.data(), varied);
            lubricantText = thermalMode->lubricant(in.data()).description();
        }
    };
    if (!accepted(err, read)) return kExitInputError;
    setup::printWarnings(err, in.where.label, in.warnings);
    const DataSet& data = in.data();

    std::vector<study::Point> points;
    // The clock is started before the run. Its finish() below records the node updates and the
    // solver use summed over all points.
    const app::RunClock clock(exec, study::concurrentPoints(exec, study::pointCount(axes)));
    {
        ProgressBar bar("sweep", ProgressBar::stderrIsTerminal());
        analysis::ExecutionContext withBar = exec;
        withBar.progress = [&bar](std::size_t done, std::size_t total) { bar.update(done, total); };
        // A null thermal mode makes every point isothermal, at the data set's own viscosity.
        points = study::run(data, axes, withBar, thermalMode ? &*thermalMode : nullptr);
    }
    // After a cancel, the points that are not kInterrupted are counted for the message, and the
    // command returns before anything is written.
    if (exec.cancel.requested()) {
        const auto done = std::count_if(points.begin(), points.end(),
                                        [](const study::Point& p) { return p.status != study::kInterrupted; });
        return interruptedSweep(err, static_cast<std::size_t>(done), points.size());
    }
    const app::RunRecord record = clock.finish(study::nodeUpdates(points), study::solveUse(points));
    // Only isothermal points are counted here. A thermal point's film at the floor is reported
    // among its heat-balance warnings instead, which are counted below.
    const auto atFloor = std::count_if(points.begin(), points.end(), [](const study::Point& p) {
        return !p.thermal && p.filmAtFloor;
    });
    if (atFloor > 0) {
        err << "talwen: warning: at " << atFloor << " of " << points.size()
            << " points the film fell below the floor HGRW = " << input::shortestNumber(data.HGRW)
            << " m in the final evaluation: HMIN and the results near the thinnest film show the floor "
               "(column warnings)\n";
    }
    if (thermalMode) {
        // The heat balance's warnings, counted: each point's are in the JSON.
        const auto warned = std::count_if(points.begin(), points.end(), [](const study::Point& p) {
            return p.thermal && !p.thermal->warnings.empty();
        });
        // inheritedStartC is set for a point that failed from its own start and was computed again
        // from a neighbouring point's temperature.
        const auto neighbour = std::count_if(points.begin(), points.end(), [](const study::Point& p) {
            return p.thermal && p.thermal->inheritedStartC.has_value();
        });
        if (warned > 0) {
            err << "talwen: warning: at " << warned << " of " << points.size()
                << " points the heat balance warns (a rise above 30 K, a small heat-carrying flow or a film at "
                   "the floor HGRW; \"warnings\" of each point in the JSON)\n";
        }
        if (neighbour > 0) {
            err << "talwen: note: " << neighbour << " of " << points.size()
                << " points were computed again from a neighbouring point's temperature after failing from "
                   "their own start (\"start_from_neighbour_C\" in the JSON)\n";
        }
    }

    // A runtime_error thrown by any of the writes below is reported on err and ends the command
    // with kExitInputError.
    try {
        // A document on standard output stands alone there: no table.
        if (!o.quiet && !documentOnStdout) out << studyTable(axes, points);
        // The flush keeps the table ahead of any document that writeOutput sends to the same
        // stream.
        out.flush();
        if (!o.csv.empty()) writeOutput(o.csv, studyCsv(axes, points), out);
        // The JSON document is always built, because the HTML report is made from it even when
        // --json is not given.
        nlohmann::ordered_json j = studyJson(name8, axes, points);
        if (thermalMode) j["thermal"] = settingsJson(*thermalMode, lubricantText, data);
        j["input"] = dataSetJson(data);
        j["run"] = runRecordJson(record);
        if (!o.json.empty()) writeOutput(o.json, j.dump(1) + '\n', out);
        // With --coefficients-sign, the older K11..C22 table is written from the speed values of
        // axes[0], with the sign chosen by coefficientSign.
        if (!o.coefficients.empty() && !o.coefficientsSign.empty()) {
            writeOutput(o.coefficients, coefficientsCsv(axes[0].values, points, coefficientSign(o)), out);
        } else if (!o.coefficients.empty()) {
            // The header lines of the coefficient table name the data set and say where the
            // viscosity came from: the data set's own law when isothermal, otherwise the heat
            // balance described next.
            std::vector<std::string> about{"data set " + trimName(name8) +
                                           (thermalMode ? std::string()
                                                        : ", isothermal: the viscosity of the data set (ETA, or "
                                                          "the law ILEP at TEMP)")};
            if (thermalMode) {
                const thermal::Options& t = thermalMode->options;
                about.push_back("at each speed's operating temperature: " + lubricantText + ", inlet " +
                                input::shortestNumber(t.inletC) + " C, heat balance " +
                                std::string(thermal::name(t.heatBalance)) +
                                (t.heatBalance == thermal::HeatBalance::RaimondiBoyd
                                     ? ", carry-over " + input::shortestNumber(t.carryOver)
                                     : std::string()) +
                                ", heat to oil " + input::shortestNumber(t.heatToOil));
            }
            // The frame comes from --frame as a name, and parseCoefficientFrame converts it.
            writeCoefficientTable(o.coefficients, name8, app::coefficientTable(axes[0].values, points, parseCoefficientFrame(o.frameName)),
                                  about, out);
        }
        // the charts of one or two items (a study of more has its table only)
        std::vector<plots::Picture> pictures;
        // Charts are drawn for --plots or --html, and only for one or two axes. Without thermal
        // labels, studyPictures receives a null pointer.
        if ((!o.plots.empty() || !o.html.empty()) && axes.size() <= 2) {
            plots::WindowLabels labels;
            if (thermalMode) {
                labels.conditions = "inlet " + plots::number(thermalMode->options.inletC, 4) + " °C, " +
                                    plots::typesetUnits(lubricantText);
                labels.limits = limitsText(thermalMode->options.limits, data);
            }
            pictures = studyPictures(data, points, axes, name8, thermalMode ? &labels : nullptr);
        }
        if (!o.plots.empty()) writePictures(pictures, name8, o.plots);
        if (!o.html.empty()) writeOutput(o.html, studyReportHtml(j, pictures, reportMaking()), out);
    } catch (const std::runtime_error& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }
    return kExitCompleted;
}

}  // namespace talwen::frontend
