/*
 * Carries out one classic run of a data set. It locates the data set, takes a per-folder run lock,
 * creates the report files with their headers, reads and accepts the data, computes the operating
 * point while progress goes to the console and the .SLD log, writes the results, and then stamps a
 * trailer onto the data set. Interrupts, aborts and refused input each end the run with their own
 * exit status. The notes and warnings shared with machine-readable output are built here too.
 */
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
#include <vector>

#include "analysis/operating_point.hpp"
#include "app/safety.hpp"
#include "app/setup.hpp"
#include "io/atomic_file.hpp"
#include "io/checks.hpp"
#include "io/reader.hpp"
#include "io/render.hpp"
#include "io/pad_report.hpp"
#include "io/report_file.hpp"
#include "io/reports.hpp"
#include "io/run_lock.hpp"
#include "io/text.hpp"
#include "io/trailer.hpp"

namespace talwen {

namespace fs = std::filesystem;

namespace {

// The classic text sink: the console and the iteration log file.
class ClassicText final : public report::TextSink {
public:
    // Each piece of text goes to the console, the log, both or neither, as its two flags say.
    ClassicText(std::ostream& console, std::ostream& sld) : console_(console), sld_(sld) {}
    void write(std::string_view text, bool to_console, bool to_log) override {
        if (to_console) console_ << text;
        if (to_log) sld_ << text;
    }

private:
    std::ostream& console_;
    std::ostream& sld_;
};

// `out` is bound in its member initializer to the file declared before it, so `file` must stay the
// first member. `label` names the report in messages.
struct ReportFile {
    files::ReportFile file;
    std::ostream& out = file.out();
    std::string label;
};

void openReport(ReportFile& r, const fs::path& folder, const std::string& stem, const char* ext) {
    r.label = "WYN/" + stem + ext;
    // errno is cleared first, so an open that fails without setting it reads "reason unknown"
    // rather than a stale error.
    errno = 0;
    if (!r.file.open(folder / (stem + ext))) {
        const int error = errno;
        std::error_code ec;
        // A missing WYN folder is reported in preference to the errno text. The error_code form of
        // is_directory keeps the check itself from throwing.
        const std::string why = !fs::is_directory(folder, ec) ? "the folder WYN does not exist"
                                : error != 0                  ? std::generic_category().message(error)
                                                              : "reason unknown";
        throw input::InputError(r.label + ": cannot create the report file: " + why);
    }
}

}  // namespace

std::optional<std::string> equilibriumNote(const EquilibriumSearch& search) {
    // Only an equilibrium found by Newton's method after the step search gets a note, e.g. "10
    // evaluations of the step search (ISO>ISOM), then 4 of Newton's method".
    if (search.foundBy != EquilibriumFoundBy::Continued) return std::nullopt;
    return "the equilibrium was found by Newton's method continuing the step search: " +
           std::to_string(search.classicEvaluations) + " evaluations of the step search (ISO>ISOM), then " +
           std::to_string(search.newtonEvaluations) + " of Newton's method";
}

std::optional<std::string> orbitNote(const DynamicsResult& d) {
    std::string names;
    // Collects the names of the orbit values that are NaN: comma-separated within one orbit,
    // joined by a semicolon across orbits. For example, NaN AEL and XA of the journal give "AEL,
    // XA of the journal orbit"; the rotor orbit is looked at only when there is one.
    const auto look = [&](const Orbit& o, const char* which) {
        std::string here;
        const std::pair<const char*, double> values[] = {
            {"AEL", o.AEL}, {"BEL", o.BEL}, {"GEL", o.GEL}, {"CEL", o.CEL}, {"XA", o.XA}, {"YA", o.YA},
            {"A", o.A}, {"B", o.B}, {"C", o.C}, {"D", o.D}, {"FITALO", o.FITALO}, {"FITAL1O", o.FITAL1O},
            {"TALM", o.TALM}, {"FIX", o.FIX}, {"FIY", o.FIY}};
        for (const auto& [name, value] : values) {
            if (std::isnan(value)) here += std::string(here.empty() ? "" : ", ") + name;
        }
        if (!here.empty()) names += (names.empty() ? "" : "; ") + here + " of the " + which + " orbit";
    };
    look(d.journal, "journal");
    if (d.rotor) look(*d.rotor, "rotor");
    if (names.empty()) return std::nullopt;
    // With RA and RB both zero the note says there is no excitation; otherwise it quotes RA, RB
    // and KLA.
    const std::string excitation =
        d.RA == 0 && d.RB == 0
            ? "there is no excitation (RA = RB = 0), so there is no forced orbit"
            : "the excitation (RA = " + input::shortestNumber(d.RA) + ", RB = " + input::shortestNumber(d.RB) +
                  ", KLA = " + input::shortestNumber(d.KLA) + ") gives no orbit the formulas can describe";
    return "the forced orbit in .DYN is not a number (NaN) for " + names + ": " + excitation +
           "; the report prints it as it is";
}

void explainDynamics(const DynamicsResult& d, const std::string& label, std::ostream& err) {
    if (const auto note = orbitNote(d)) err << "talwen: note: " << label << ": " << *note << '\n';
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
    // Plausibility warnings come first for any outcome. The film-floor, orbit and equilibrium
    // notes follow, in that order, only for a completed point.
    if (point.outcome.completed() && point.floorInFinalFilm) out.push_back(filmFloorWarning(ds));
    if (point.outcome.completed()) {
        if (const auto note = orbitNote(point.dynamics)) out.push_back(*note);
        if (const auto note = equilibriumNote(point.search)) out.push_back(*note);
    }
    return out;
}

int runClassic(const fs::path& workdir, std::ostream& console, std::ostream& err,
               const analysis::ExecutionContext& exec) {
    std::string name8;
    try {
        // A data-set name that cannot be read ends the run with the input-error status before
        // anything is locked or opened.
        name8 = setup::dataSetName(workdir, "");
    } catch (const input::InputError& e) {
        err << "talwen: " << e.what() << '\n';
        return kExitInputError;
    }
    // The classic run searches by steps alone and keeps its abort.
    analysis::ExecutionContext classic = exec;
    // Whatever `exec` asks, this entry point forces the step-search equilibrium and turns the
    // rescue off.
    classic.equilibrium = analysis::EquilibriumMethod::Classic;
    classic.rescue = false;
    return runClassicNamed(workdir, name8, console, err, {}, classic);
}

int runClassicNamed(const fs::path& workdir, const std::string& name8, std::ostream& console,
                    std::ostream& err, const ClassicObserver& observer, const analysis::ExecutionContext& exec,
                    ReportsOpen reports) {
    // An interrupt before the run started: nothing is opened.
    if (exec.cancel.requested()) return safety::interruptedExitStatus();
    ReportFile wsp, sld, cha, dyn, cis;
    // This is a provisional label until locate() gives the real one. stopOnInterrupt reads it by
    // reference, so it always reports whichever label is current.
    std::string dataLabel = "DAN/" + name8 + ".DAN";
    const auto stopOnInterrupt = [&] {
        // Console text is flushed before the error line so it appears first when both streams
        // share a terminal.
        console.flush();
        err << "talwen: " << dataLabel << ": interrupted by " << safety::interruptName()
            << "; the data set was not changed\n";
        return safety::interruptedExitStatus();
    };
    try {
        const setup::Located where = setup::locate(workdir, name8);
        dataLabel = where.label;
        const fs::path wyn = workdir / "WYN";
        // One run of a data set at a time in a folder: a second one waits,
        // so that neither writes into the other's reports.
        const files::RunLock lock(
            wyn, where.stem,
            [&](const std::string& holder) {
                err << "talwen: " << dataLabel << ": another run of this data set"
                    << (holder.empty() ? std::string() : " (process " + holder + ")")
                    << " is writing its reports in this folder; waiting for it to end\n";
                err.flush();
            },
            [&exec] { return exec.cancel.requested(); });
        if (lock.state() == files::RunLock::State::Cancelled) return stopOnInterrupt();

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
        // With First, the reports are emptied before reading, so a refused data set leaves only
        // headers. With OnAcceptance, a read or accept error throws before they are touched.
        if (reports == ReportsOpen::First) openReports();
        setup::Accepted in = setup::read(where);
        setup::accept(in, exec);
        if (reports == ReportsOpen::OnAcceptance) openReports();
        const fs::path& dataFile = where.file;
        const std::string& dataText = in.text;
        const input::ReadResult& read = in.read;
        setup::printWarnings(err, dataLabel, in.warnings);

        // Progress of the calculation reaches the console and the .SLD log through this sink. The
        // renderer's second argument is whether IDRUK is nonzero.
        ClassicText text(console, sld.out);
        report::ClassicRenderer classic(text, read.data.IDRUK != 0);
        safety::PauseAfterFirstEvaluation events(classic, exec.cancel);
        const OperatingPoint point = analysis::computeOperatingPoint(read.data, events, exec);
        // An interrupted calculation returns before any result is written, leaving the data set
        // unstamped.
        if (point.outcome.status == Status::Interrupted) return stopOnInterrupt();
        if (!point.outcome.completed()) {
            console.flush();
            // An aborted run writes no results and no trailer, yet the observer still receives its
            // outcome.
            err << "talwen: " << dataLabel << ": aborted: " << reason(point.outcome, point.derived) << '\n';
            if (observer) observer(ClassicOutcome{read.data, point});
            return kExitAborted;
        }
        if (const std::optional<std::string> note = equilibriumNote(point.search)) {
            err << "talwen: note: " << dataLabel << ": " << *note << '\n';
        }
        explainDynamics(point.dynamics, dataLabel, err);
        if (point.floorInFinalFilm) {
            err << "talwen: warning: " << dataLabel << ": " << filmFloorWarning(read.data) << '\n';
        }

        dyn.out << report::recordsDYN(point.dynamics);
        cis.out << report::recordsCIS(point.wedges, point.derived.scales.pressure);
        cha.out << report::resultsCHA(point.results);
        wsp.out << report::resultsWSP(point.results);
        ReportFile pad;
        std::vector<ReportFile*> written{&wsp, &sld, &cha, &dyn, &cis};
        // Only a tilting-pad bearing gets the sixth report, .PAD, which then joins the completion
        // check below.
        if (point.tiltingPads) {
            // a tilting-pad bearing: its pads in a report of their own
            openReport(pad, wyn, where.stem, ".PAD");
            pad.out << report::padReport(name8, read.data, *point.tiltingPads);
            written.push_back(&pad);
        }
        // Every report on the disk, whole, before the data set is stamped.
        {
            std::string failed;
            int first = 0;
            // Every report is finished even after one fails, so the message lists each failure.
            // The first error code is the one the WriteError carries.
            for (ReportFile* r : written) {
                if (const int e = r->file.finish(); e != 0) {
                    failed += (failed.empty() ? "" : "; ") + r->label + ": " + files::reason(e);
                    if (first == 0) first = e;
                }
            }
            if (!failed.empty()) {
                throw files::WriteError(dataLabel + ": not stamped: the reports could not be written whole: " + failed,
                                        first);
            }
        }

        // These are test hooks: a named pause point, and named faults that make the trailer's
        // write fail with ENOSPC or its rename fail with EACCES.
        safety::testPause("stamp");
        input::ReplaceSteps steps;
        // An interrupt arriving after the trailer text is written but before the rename abandons
        // the stamp.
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
        // The token is checked once more just before stamping, so an interrupt after the reports
        // were finished still leaves the data set untouched.
        const input::StampResult stamped = exec.cancel.requested()
                                               ? input::StampResult::Abandoned
                                               : input::stampDataSet(dataFile, dataText, read.end, name8, steps);
        if (stamped == input::StampResult::Abandoned) return stopOnInterrupt();
        if (stamped == input::StampResult::Changed) {
            // A data set that changed during the run gets no trailer, but the run still completes
            // with status 0.
            err << "talwen: warning: " << dataLabel << " changed during the run; its trailer was not written\n";
        }
        // The completion line follows the stamp, so it appears in .SLD only once the data set has
        // been dealt with.
        sld.out << report::completionSLD();

        // The log is finished a second time for that line, and the message says whether the stamp
        // had already been written.
        if (const int e = sld.file.finish(); e != 0) {
            throw files::WriteError(sld.label + ": " + files::reason(e) + " (the completion line is missing; " +
                                        (stamped == input::StampResult::Written ? "the data set was stamped)"
                                                                                : "the data set was not stamped)"),
                                    e);
        }
        console.flush();
        // The observer is called only here and on an abort, never on an interrupt or an error.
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
