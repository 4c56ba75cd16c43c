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
#include "plots/study_plots.hpp"

namespace talwen::frontend {

namespace fs = std::filesystem;

int studyCommand(const SweepOptions& o, std::ostream& out, std::ostream& err) {
    const fs::path dir = o.directory;
    std::string name8;
    std::vector<study::Axis> axes;
    DataSet data;
    try {
        if (!o.coefficients.empty()) {
            throw std::invalid_argument("--coefficients takes a speed sweep (--speed) without --vary");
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
    } catch (const std::exception& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }

    std::vector<study::Point> points;
    {
        ProgressBar bar("sweep", ProgressBar::stderrIsTerminal());
        points = study::run(data, axes, o.jobs, [&bar](std::size_t done, std::size_t total) {
            bar.update(done, total);
        });
    }

    try {
        if (!o.quiet && o.csv != "-") out << studyTable(axes, points);
        out.flush();
        if (!o.csv.empty()) writeOutput(o.csv, studyCsv(axes, points), out);
        if (!o.json.empty()) writeOutput(o.json, studyJson(name8, axes, points).dump(1) + '\n', out);
        if (!o.plots.empty()) plots::writeStudyPlots(points, axes, name8, o.plots);
    } catch (const std::exception& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }
    return kExitCompleted;
}

}  // namespace talwen::frontend
