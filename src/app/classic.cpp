#include "app/classic.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <system_error>
#include <variant>
#include <ostream>
#include <string>

#include "analysis/operating_point.hpp"
#include "app/safety.hpp"
#include "app/setup.hpp"
#include "io/checks.hpp"
#include "io/reader.hpp"
#include "io/render.hpp"
#include "io/pad_report.hpp"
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

struct ReportFile {
    std::ofstream out;
    std::string label;
};

void openReport(ReportFile& r, const fs::path& folder, const std::string& stem, const char* ext) {
    r.label = "WYN/" + stem + ext;
    errno = 0;
    r.out.open(folder / (stem + ext), std::ios::binary | std::ios::trunc);
    if (!r.out) {
        const int error = errno;
        std::error_code ec;
        const std::string why = !fs::is_directory(folder, ec) ? "the folder WYN does not exist"
                                : error != 0                  ? std::generic_category().message(error)
                                                              : "reason unknown";
        throw input::InputError(r.label + ": cannot create the report file: " + why);
    }
}

}  // namespace

void explainDynamics(const DynamicsResult& d, const std::string& label, std::ostream& err) {
    if (!std::isfinite(d.OMOGR) || !std::isfinite(d.OMEGAGR)) {
        err << "talwen: note: " << label
            << ": the stability limit (OMOGR, OMEGAGR in .DYN) is not a finite number: the coefficients of "
               "the film give no stability limit for this rotor\n";
    }
    if (d.IER != 0) {
        err << "talwen: note: " << label << ": the root finder did not find every root of the characteristic "
            << "equation (KOD BLEDU IER=" << d.IER << " in .DYN); the roots it prints are not reliable\n";
    }
}

std::string filmFloorWarning(const DataSet& ds) {
    return "the film fell below the floor HGRW = " + input::shortestNumber(ds.HGRW) +
           " m in the final evaluation and was raised to it: HMIN and the results near the thinnest film show "
           "the floor, not the film";
}

std::vector<std::string> runWarnings(const DataSet& ds, const OperatingPoint& point) {
    std::vector<std::string> out = input::plausibilityWarnings(ds);
    if (point.outcome.completed() && point.floorInFinalFilm) out.push_back(filmFloorWarning(ds));
    return out;
}

int runClassic(const fs::path& workdir, std::ostream& console, std::ostream& err,
               const analysis::ExecutionContext& exec) {
    std::string name8;
    try {
        name8 = setup::dataSetName(workdir, "");
    } catch (const input::InputError& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }
    return runClassicNamed(workdir, name8, console, err, {}, exec);
}

int runClassicNamed(const fs::path& workdir, const std::string& name8, std::ostream& console,
                    std::ostream& err, const ClassicObserver& observer, const analysis::ExecutionContext& exec,
                    ReportsOpen reports) {
    // An interrupt before the run started: nothing is opened.
    if (exec.cancel.requested()) return safety::interruptedExitStatus();
    ReportFile wsp, sld, cha, dyn, cis;
    std::string dataLabel = "DAN/" + name8 + ".DAN";
    const auto stopOnInterrupt = [&] {
        console.flush();
        err << "talwen: " << dataLabel << ": interrupted by " << safety::interruptName()
            << "; the data set was not changed\n";
        return safety::interruptedExitStatus();
    };
    try {
        const setup::Located where = setup::locate(workdir, name8);
        dataLabel = where.label;
        const fs::path wyn = workdir / "WYN";

        // Every report starts empty, in this order.
        const auto openReports = [&] {
            openReport(wsp, wyn, where.stem, ".WSP");
            openReport(sld, wyn, where.stem, ".SLD");
            openReport(cha, wyn, where.stem, ".CHA");
            openReport(dyn, wyn, where.stem, ".DYN");
            openReport(cis, wyn, where.stem, ".CIS");

            cha.out << report::headerCHA(name8);
            wsp.out << report::headerWSP(name8);
            const std::string sldHeader = report::headerSLD(name8);
            console << sldHeader;
            sld.out << sldHeader;
            dyn.out << report::headerDYN(name8);
            cis.out << report::headerCIS(name8);
            // On disk at once: a run that is ended leaves its headers, not empty files.
            for (ReportFile* r : {&wsp, &sld, &cha, &dyn, &cis}) r->out.flush();
        };
        if (reports == ReportsOpen::First) openReports();
        setup::Accepted in = setup::read(where);
        setup::accept(in, exec);
        if (reports == ReportsOpen::OnAcceptance) openReports();
        const fs::path& dataFile = where.file;
        const std::string& dataText = in.text;
        const input::ReadResult& read = in.read;
        setup::printWarnings(err, dataLabel, in.warnings);

        ClassicText text(console, sld.out);
        report::ClassicRenderer classic(text, read.data.IDRUK != 0);
        safety::PauseAfterFirstEvaluation events(classic, exec.cancel);
        const OperatingPoint point = analysis::computeOperatingPoint(read.data, events, exec);
        if (point.outcome.status == Status::Interrupted) return stopOnInterrupt();
        if (!point.outcome.completed()) {
            console.flush();
            err << "talwen: " << dataLabel << ": aborted: " << reason(point.outcome, point.derived) << '\n';
            if (observer) observer(ClassicOutcome{read.data, point});
            return kExitAborted;
        }
        explainDynamics(point.dynamics, dataLabel, err);
        if (point.floorInFinalFilm) {
            err << "talwen: warning: " << dataLabel << ": " << filmFloorWarning(read.data) << '\n';
        }

        dyn.out << report::recordsDYN(point.dynamics);
        cis.out << report::recordsCIS(point.wedges, point.derived.scales.pressure);
        cha.out << report::resultsCHA(point.results);
        wsp.out << report::resultsWSP(point.results);
        for (ReportFile* r : {&wsp, &sld, &cha, &dyn, &cis}) r->out.flush();
        if (point.tiltingPads) {
            // a tilting-pad bearing: its pads in a report of their own
            ReportFile pad;
            openReport(pad, wyn, where.stem, ".PAD");
            pad.out << report::padReport(name8, read.data, *point.tiltingPads);
            pad.out.flush();
            if (!pad.out) throw input::InputError(pad.label + ": writing the report failed");
        }

        safety::testPause("stamp");
        input::ReplaceSteps steps;
        steps.beforeRename = [&exec] { return !exec.cancel.requested(); };
        if (safety::testFault("stamp-write")) {
            steps.write = [](std::FILE*, std::string_view) {
                errno = ENOSPC;
                return false;
            };
        }
        if (safety::testFault("stamp-rename")) {
            steps.rename = [](const fs::path&, const fs::path&) { return EACCES; };
        }
        const input::StampResult stamped = exec.cancel.requested()
                                               ? input::StampResult::Abandoned
                                               : input::stampDataSet(dataFile, dataText, read.end, name8, steps);
        if (stamped == input::StampResult::Abandoned) return stopOnInterrupt();
        if (stamped == input::StampResult::Changed) {
            err << "talwen: warning: " << dataLabel << " changed during the run; its trailer was not written\n";
        }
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
        err << "talwen: internal error: " << e.what() << '\n';
        return kExitInternalError;
    }
}

}  // namespace talwen
