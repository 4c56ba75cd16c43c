// sweep --vary: a study over any data-set items.
#include <iostream>
#include <optional>
#include <stdexcept>

#include "app/classic.hpp"
#include "app/study.hpp"
#include "frontend/cli.hpp"
#include "frontend/json_output.hpp"
#include "frontend/progress.hpp"
#include "frontend/study_output.hpp"
#include "io/checks.hpp"
#include "io/reader.hpp"
#include "io/text.hpp"
#include "frontend/plots_module.hpp"
#include "plots/labels.hpp"
#include "plots/window_plot.hpp"
#include "thermal/settings.hpp"

namespace talwen::frontend {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// The heat balance of every point. The data set's temperature is what the
// heat balance finds, so TEMP is not an item to vary; nor are the viscosity
// items ETA and ILEP when the oil is given on the command line.
study::ThermalMode thermalStudy(const thermal::Settings& settings, const DataSet& data,
                                const std::vector<study::Axis>& axes) {
    const bool userOil = !settings.oil.empty() || settings.nu40 || settings.nu100;
    for (const study::Axis& a : axes) {
        const std::string_view item = a.item.item->name;
        if (item == "TEMP" || (userOil && (item == "ETA" || item == "ILEP"))) {
            throw std::invalid_argument("--thermal: item " + std::string(item) +
                                        " is not varied: the heat balance finds the temperature and the "
                                        "viscosity of each point");
        }
    }
    study::ThermalMode mode;
    mode.options = thermal::optionsFor(settings);
    mode.lubricant = [settings](const DataSet& ds) { return thermal::lubricantFor(settings, ds); };
    thermal::checkOptions(mode.lubricant(data), mode.options);  // refuse the options once, not at every point
    return mode;
}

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
    const double hLim = thermal::minimumFilmLimit(l, data.D);
    return "limits: h min ≥ " + plots::number(hLim * 1e6, 3) + " µm" +
           (l.minimumFilm_m ? "" : l.filmRule == thermal::FilmRule::Trumpler ? " (Trumpler)" : " (by diameter)") + ", outlet ≤ " + plots::number(l.maxOutletC, 4) +
           " °C, W/(L·D) ≤ " + plots::number(l.maxSpecificLoad_Pa / 1e6, 3) +
           " MPa, running speed below the stability limit";
}

}  // namespace

int studyCommand(const SweepOptions& o, std::ostream& out, std::ostream& err) {
    const fs::path dir = o.directory;
    std::string name8;
    std::vector<study::Axis> axes;
    DataSet data;
    std::optional<study::ThermalMode> thermalMode;
    std::string lubricantText;
    try {
        if (!o.coefficients.empty()) {
            throw std::invalid_argument("--coefficients takes a speed sweep (--speed) without --vary or --thermal");
        }
        if (!o.speed.empty()) axes.push_back(study::parseAxis("OBR=" + o.speed));
        if (!o.load.empty()) axes.push_back(study::parseAxis("WZ=" + o.load));
        for (const std::string& v : o.vary) axes.push_back(study::parseAxis(v));
        study::pointCount(axes);
        if (!o.plots.empty() && axes.size() > 2) {
            throw std::invalid_argument("--plots draws studies of one or two items (" + std::to_string(axes.size()) +
                                        " are varied)");
        }
        name8 = o.name.empty() ? input::readControlName(dir / "DAN" / "AANAZWA", "DAN/AANAZWA")
                               : input::paddedName(o.name);
        const std::string label = "DAN/" + name8 + ".DAN";
        const std::optional<std::string> text = input::readWholeFile(dir / "DAN" / (name8 + ".DAN"));
        if (!text) throw input::InputError(label + ": cannot open the data set");
        data = input::DANE(*text, label).data;
        input::validate(data, label);
        if (o.thermal) {
            thermalMode = thermalStudy(o.thermalSettings, data, axes);
            lubricantText = thermalMode->lubricant(data).description();
        }
    } catch (const std::exception& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }

    std::vector<study::Point> points;
    {
        ProgressBar bar("sweep", ProgressBar::stderrIsTerminal());
        points = study::run(
            data, axes, o.jobs, [&bar](std::size_t done, std::size_t total) { bar.update(done, total); },
            thermalMode ? &*thermalMode : nullptr);
    }

    try {
        if (!o.quiet && o.csv != "-") out << studyTable(axes, points);
        out.flush();
        if (!o.csv.empty()) writeOutput(o.csv, studyCsv(axes, points), out);
        if (!o.json.empty()) {
            nlohmann::ordered_json j = studyJson(name8, axes, points);
            if (thermalMode) j["thermal"] = settingsJson(*thermalMode, lubricantText, data);
            writeOutput(o.json, j.dump(1) + '\n', out);
        }
        if (!o.plots.empty()) {
            frontend::writeStudyPlots(points, axes, name8, o.plots);
            if (thermalMode) {
                plots::WindowLabels labels;
                labels.conditions = "inlet " + plots::number(thermalMode->options.inletC, 4) + " °C, " +
                                    plots::plain(lubricantText);
                labels.limits = limitsText(thermalMode->options.limits, data);
                frontend::writeThermalStudyPlots(points, axes, name8, o.plots, labels);
            }
        }
    } catch (const std::exception& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }
    return kExitCompleted;
}

}  // namespace talwen::frontend
