// A report to hand on: one self-contained HTML file (no external file, font
// or script; the pictures inline as SVG), in English, SI units with the
// engineering units beside them, printable to clean A4 pages. It is built
// from the JSON document of the command (the same numbers as --json) and
// the pictures of the run.
//
// Every number that comes from the document carries it exactly, as
// data-key="<path in the document>" data-value="<shortest text that reads
// back to the same double>", so that a reader (or a test) can check the page
// against the JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "plots/plots.hpp"

namespace talwen::frontend {

// How the report was made, beyond the document: the command line and the
// date (UTC). The program version, solver path and threads are the
// document's "run" record.
struct ReportMaking {
    std::string command;
    std::string date;
};

// The date and time now, UTC, as "2026-12-15 02:40 UTC".
std::string reportDate();

// The command line of this process, kept by main for the reports' record.
void keepCommandLine(int argc, char** argv);
// The command line kept and the date now.
ReportMaking reportMaking();

// A run (`run --json` document), or a thermal run (`thermal --json`: the run
// document with "thermal", "checks" and "verdict").
std::string runReportHtml(const nlohmann::ordered_json& doc, const std::vector<plots::Picture>& pictures,
                          const ReportMaking& making);

// A sweep or study over any items, with or without the heat balance (`sweep`
// or `--thermal` document).
std::string studyReportHtml(const nlohmann::ordered_json& doc, const std::vector<plots::Picture>& pictures,
                            const ReportMaking& making);

// A picture's SVG document made fit to stand inline in a page: without its
// XML declaration and document type, sized by the page, its ids prefixed
// with `prefix` so that several pictures of one page do not share an id.
std::string inlineSvg(const std::string& svg, const std::string& prefix, const std::string& caption);

}  // namespace talwen::frontend
