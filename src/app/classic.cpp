#include "app/classic.hpp"

#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "analysis/operating_point.hpp"
#include "io/checks.hpp"
#include "io/reader.hpp"
#include "io/render.hpp"
#include "io/reports.hpp"
#include "io/text.hpp"
#include "io/trailer.hpp"

namespace talwen {

namespace fs = std::filesystem;

namespace {

// The classic text sink: the console and the iteration log file.
class ClassicText final : public report::TextSink {
public:
    ClassicText(std::ostream& console, std::ostream& sld) : console_(console), sld_(sld) {}
    void write(std::string_view text, bool to_console, bool to_log) override {
        if (to_console) console_ << text;
        if (to_log) sld_ << text;
    }

private:
    std::ostream& console_;
    std::ostream& sld_;
};

std::string readDataSet(const fs::path& file, const std::string& label) {
    std::optional<std::string> text = input::readWholeFile(file);
    if (!text) throw input::InputError(label + ": cannot open the data set");
    return std::move(*text);
}

struct ReportFile {
    std::ofstream out;
    std::string label;
};

void openReport(ReportFile& r, const fs::path& folder, const std::string& name8,
                const char* ext) {
    r.label = "WYN/" + name8 + ext;
    r.out.open(folder / (name8 + ext), std::ios::binary | std::ios::trunc);
    if (!r.out) throw input::InputError(r.label + ": cannot create the report file");
}

}  // namespace

int runClassic(const fs::path& workdir, std::ostream& console, std::ostream& err,
               const analysis::ExecutionContext& exec) {
    std::string name8;
    try {
        name8 = input::readControlName(workdir / "DAN" / "AANAZWA", "DAN/AANAZWA");
    } catch (const std::exception& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }
    return runClassicNamed(workdir, name8, console, err, {}, exec);
}

int runClassicNamed(const fs::path& workdir, const std::string& name8, std::ostream& console,
                    std::ostream& err, const ClassicObserver& observer, const analysis::ExecutionContext& exec) {
    ReportFile wsp, sld, cha, dyn, cis;
    try {
        input::checkName(name8, "data-set name");
        const fs::path dataFile = workdir / "DAN" / (name8 + ".DAN");
        const std::string dataLabel = "DAN/" + name8 + ".DAN";
        const fs::path wyn = workdir / "WYN";

        // Every report starts empty, in this order.
        openReport(wsp, wyn, name8, ".WSP");
        openReport(sld, wyn, name8, ".SLD");
        openReport(cha, wyn, name8, ".CHA");
        openReport(dyn, wyn, name8, ".DYN");
        openReport(cis, wyn, name8, ".CIS");

        cha.out << report::headerCHA(name8);
        wsp.out << report::headerWSP(name8);
        const std::string sldHeader = report::headerSLD(name8);
        console << sldHeader;
        sld.out << sldHeader;
        dyn.out << report::headerDYN(name8);
        cis.out << report::headerCIS(name8);

        const std::string dataText = readDataSet(dataFile, dataLabel);
        const input::ReadResult read = input::DANE(dataText, dataLabel);
        input::validate(read.data, dataLabel);

        ClassicText text(console, sld.out);
        report::ClassicRenderer events(text, read.data.IDRUK != 0);
        const OperatingPoint point = analysis::computeOperatingPoint(read.data, events, exec);
        if (!point.outcome.completed()) {
            console.flush();
            if (observer) observer(ClassicOutcome{read.data, point});
            return kExitAborted;
        }

        dyn.out << report::recordsDYN(point.dynamics);
        cis.out << report::recordsCIS(point.wedges, point.derived.scales.pressure);
        cha.out << report::resultsCHA(point.results);
        wsp.out << report::resultsWSP(point.results);
        input::replaceFile(dataFile, input::stamp(dataText, read.end, name8));
        sld.out << report::completionSLD();

        for (ReportFile* r : {&wsp, &sld, &cha, &dyn, &cis}) {
            r->out.flush();
            if (!r->out) throw input::InputError(r->label + ": writing the report failed");
        }
        console.flush();
        if (observer) observer(ClassicOutcome{read.data, point});
        return kExitCompleted;
    } catch (const input::InputError& e) {
        console.flush();
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    } catch (const std::exception& e) {
        console.flush();
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }
}

}  // namespace talwen
