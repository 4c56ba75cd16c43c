/*
 * Renders the JSON document of a run or a study as one self-contained HTML page, with the style
 * sheet and SVG pictures inlined. Every value is read through a dotted path by find, so a missing
 * key gives a dash in its cell or drops its section instead of failing. Number cells keep the
 * document's exact value in data-value beside the rounded text. runReportHtml and studyReportHtml
 * put their sections together in a fixed order and wrap them with page. The command line shown in
 * the run record comes from keepCommandLine, which must run before reportMaking, or that row is
 * left out.
 */
#include "frontend/html_report.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string_view>

#include "io/platform.hpp"
#include "model/constants.hpp"
#include "model/items.hpp"
#include "plots/units.hpp"

namespace talwen::frontend {

namespace {

using json = nlohmann::ordered_json;

// The result num gives for a missing value; NaN carries through arithmetic, so cells derived from
// a missing input also show a dash.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ------------------------------------------------------------- text --

std::string esc(std::string_view text) {
    // Escapes the four characters that matter in element text and in double-quoted attributes;
    // single quotes pass unchanged, so the output belongs inside double quotes.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The shortest text that reads back to the same double.
std::string exact(double v) {
    // A non-finite value is written as null in data-value attributes.
    if (!std::isfinite(v)) return "null";
    char buffer[40];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// A number as a report shows it: `sig` significant digits, written out
// between 0.001 and a million, with a power of ten outside.
std::string show(double v, int sig = 4) {
    if (!std::isfinite(v)) return "–";
    if (v == 0) return "0";
    const double a = std::fabs(v);
    char buffer[64];
    if (a >= 1e-3 && a < 1e6) {
        // The decimals give `sig` significant digits in fixed notation. For 0.01234 with sig 4 the
        // magnitude is -2, giving 4-1+2 = 5 decimals and the text 0.01234. For 12345.6 the
        // magnitude is 4, giving max(0, -1) = 0 decimals and the text 12346.
        const int magnitude = static_cast<int>(std::floor(std::log10(a)));
        const int decimals = std::max(0, sig - 1 - magnitude);
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
        std::string s = buffer;
        // six digits and more: the values a user wrote, without trailing zeros
        if (sig >= 6 && s.find('.') != std::string::npos) {
            while (s.back() == '0') s.pop_back();
            if (s.back() == '.') s.pop_back();
        }
        // Any text made only of minus signs, zeros and points is shown as plain 0, so a rounded
        // negative value never reads -0.
        if (s == "-0" || s.find_first_not_of("-0.") == std::string::npos) return "0";
        // A negative value takes the Unicode minus sign in place of the hyphen, here and in the
        // scientific form below.
        return s[0] == '-' ? "−" + s.substr(1) : s;
    }
    // Outside [0.001, 1e6) the text comes from plots::scientific with the same number of
    // significant digits.
    const std::string s = plots::scientific(v, sig);
    return s[0] == '-' ? "−" + s.substr(1) : s;
}

// The value at a path of the document ("si.EPS", "dynamics.journal_orbit.AEL"),
// NaN when it is missing or null.
const json* find(const json& doc, std::string_view path) {
    // Each dot-separated part is a key in an object or a decimal index in an array, so
    // "checks.2.ok" takes member checks, then its third element, then that element's ok. An
    // unknown key, an index out of range, a non-numeric index or a scalar reached before the path
    // ends gives nullptr; an empty path returns the document itself.
    const json* j = &doc;
    while (!path.empty()) {
        const std::size_t dot = path.find('.');
        const std::string part(path.substr(0, dot));
        path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
        if (j->is_object()) {
            const auto it = j->find(part);
            if (it == j->end()) return nullptr;
            j = &*it;
        } else if (j->is_array()) {
            std::size_t index = 0;
            const auto r = std::from_chars(part.data(), part.data() + part.size(), index);
            if (r.ec != std::errc() || index >= j->size()) return nullptr;
            j = &(*j)[index];
        } else {
            return nullptr;
        }
    }
    return j;
}

double num(const json& doc, std::string_view path) {
    const json* j = find(doc, path);
    // Strings, booleans and nulls also give NaN; only JSON numbers are read.
    return j != nullptr && j->is_number() ? j->get<double>() : kNaN;
}

std::string text(const json& doc, std::string_view path) {
    const json* j = find(doc, path);
    if (j == nullptr || j->is_null()) return {};
    // A value that is not a string comes back as its JSON text, so the number 3 reads "3" and true
    // reads "true".
    return j->is_string() ? j->get<std::string>() : j->dump();
}

// A number of the document in a cell: shown (times `factor`) with the
// exact value of the document beside it.
std::string numberCell(const json& doc, const std::string& path, double factor = 1.0, int sig = 4) {
    const double v = num(doc, path);
    // An unscaled integer is shown exactly as the document writes it, so an NPZ of 20 shows 20
    // rather than show's 20.00. A scaled integer goes through show like any other number.
    if (const json* j = find(doc, path); j != nullptr && j->is_number_integer() && factor == 1.0)
        return "<td class=\"n\" data-key=\"" + esc(path) + "\" data-value=\"" + exact(v) + "\">" + j->dump() + "</td>";
    // data-value always holds the unscaled document value; data-scale is added only when the shown
    // text was multiplied by a factor.
    const std::string scale = factor == 1.0 ? std::string() : " data-scale=\"" + exact(factor) + "\"";
    return "<td class=\"n\" data-key=\"" + esc(path) + "\" data-value=\"" + exact(v) + "\"" + scale + ">" +
           show(v * factor, sig) + "</td>";
}

// A number the report derives from the document (not in it).
std::string derivedCell(double v, int sig = 4) { return "<td class=\"n\">" + show(v, sig) + "</td>"; }

std::string textCell(const std::string& t) { return "<td>" + esc(t) + "</td>"; }

// ------------------------------------------------------------ tables --

// A table of quantities: what, symbol, SI value and unit, engineering value
// and unit.
class Quantities {
public:
    // Builds one HTML table row by row. add, derived and words each append to html_ and return
    // *this for chaining, and html() closes a copy, so the builder can go on being used. doc_ is a
    // reference, so the document must outlive the builder.
    Quantities(const json& doc, std::string caption) : doc_(doc) {
        html_ = "<table class=\"q keep\"><caption>" + esc(caption) +
                "</caption><thead><tr><th>quantity</th><th>symbol</th><th colspan=\"2\">SI</th>"
                "<th colspan=\"2\">engineering</th></tr></thead><tbody>";
    }
    // A quantity of the document; `eng` empty: shown in SI only.
    Quantities& add(const std::string& what, const std::string& symbol, const std::string& path,
                    const std::string& si, const std::string& eng = {}, double factor = 1.0, int sig = 4) {
        // The SI cell shows the document value unscaled and carries its data-value. The
        // engineering cell is derived from that value times factor and carries no data-value.
        html_ += "<tr><th>" + esc(what) + "</th><td class=\"sym\">" + esc(symbol) + "</td>" +
                 numberCell(doc_, path, 1.0, sig) + "<td class=\"u\">" + esc(si) + "</td>";
        if (eng.empty()) {
            html_ += "<td></td><td></td>";
        } else {
            // For example, input.D_m of 0.1 with factor 1e3 shows 0.1000 m beside 100.0 mm.
            html_ += derivedCell(num(doc_, path) * factor, sig) + "<td class=\"u\">" + esc(eng) + "</td>";
        }
        html_ += "</tr>";
        return *this;
    }
    // A quantity the report derives from the document.
    Quantities& derived(const std::string& what, const std::string& symbol, double v, const std::string& si,
                        const std::string& eng = {}, double factor = 1.0, int sig = 4) {
        html_ += "<tr><th>" + esc(what) + "</th><td class=\"sym\">" + esc(symbol) + "</td>" + derivedCell(v, sig) +
                 "<td class=\"u\">" + esc(si) + "</td>";
        if (eng.empty()) {
            html_ += "<td></td><td></td>";
        } else {
            html_ += derivedCell(v * factor, sig) + "<td class=\"u\">" + esc(eng) + "</td>";
        }
        html_ += "</tr>";
        return *this;
    }
    // A value in words.
    Quantities& words(const std::string& what, const std::string& symbol, const std::string& value) {
        // The value in words spans all four number and unit columns.
        html_ += "<tr><th>" + esc(what) + "</th><td class=\"sym\">" + esc(symbol) + "</td><td colspan=\"4\">" +
                 esc(value) + "</td></tr>";
        return *this;
    }
    std::string html() const { return html_ + "</tbody></table>"; }

private:
    const json& doc_;
    std::string html_;
};

// A section of the report; `flow`: long enough to run over pages (its
// tables and figures still kept whole), else kept on one page.
std::string section(const std::string& id, const std::string& title, const std::string& body, bool flow = false) {
    // A section keeps break-inside: avoid from the style unless flow adds the flow class, which
    // allows page breaks inside it.
    return "<section id=\"" + id + "\"" + (flow ? " class=\"flow\"" : "") + "><h2>" + esc(title) + "</h2>" + body +
           "</section>\n";
}

std::string para(const std::string& t) { return "<p>" + esc(t) + "</p>"; }

// --------------------------------------------------------------- page --

constexpr const char* kStyle = R"CSS(
:root { color-scheme: light; }
* { box-sizing: border-box; }
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, Helvetica, sans-serif; font-size: 10.5pt;
       line-height: 1.35; color: #111; margin: 0 auto; max-width: 190mm; padding: 8mm 6mm; background: #fff; }
header { border-bottom: 2px solid #1f64b4; margin-bottom: 4mm; }
h1 { font-size: 18pt; margin: 0 0 1mm 0; }
h2 { font-size: 13pt; margin: 6mm 0 2mm 0; color: #1f3f78; border-bottom: 1px solid #ccd; break-after: avoid;
     page-break-after: avoid; }
h3 { font-size: 11pt; margin: 4mm 0 1mm 0; break-after: avoid; page-break-after: avoid; }
p.sub { margin: 0 0 2mm 0; color: #444; }
p { margin: 1mm 0 2mm 0; }
table { border-collapse: collapse; margin: 1mm 0 4mm 0; font-size: 9.5pt; }
table.keep { break-inside: avoid; page-break-inside: avoid; }
table.long tr { break-inside: avoid; page-break-inside: avoid; }
thead { display: table-header-group; }
caption { text-align: left; font-weight: bold; padding: 0 0 1mm 0; caption-side: top; }
th, td { border: 1px solid #c8cbd4; padding: 0.6mm 2mm; vertical-align: top; }
thead th { background: #e8ecf5; }
tbody th { text-align: left; font-weight: normal; background: #f6f7fa; }
td.n { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td.u { color: #333; white-space: nowrap; }
td.sym { font-style: italic; white-space: nowrap; }
.ok { color: #176b2c; font-weight: bold; }
.fail { color: #a3161c; font-weight: bold; }
ul.warnings li { color: #8a3b00; }
.pair { display: block; }
.pair.frame-pair { display: grid; grid-template-columns: 64mm 1fr; gap: 0 6mm; align-items: start; }
section { break-inside: avoid; page-break-inside: avoid; }
section.flow { break-inside: auto; page-break-inside: auto; }
figure { margin: 2mm 0 6mm 0; break-inside: avoid; page-break-inside: avoid; text-align: center; }
figure svg { width: 100%; height: auto; max-height: 225mm; }
figure.frame svg { width: 62mm; }
figcaption { font-size: 9.5pt; color: #333; margin-top: 1mm; }
footer { margin-top: 8mm; font-size: 8.5pt; color: #555; border-top: 1px solid #ccd; }
@page { size: A4; margin: 14mm 12mm 14mm 12mm; }
@media print {
  body { max-width: none; padding: 0; }
  section.pictures figure { break-before: page; page-break-before: always; }
  section.pictures figure:first-of-type { break-before: auto; page-break-before: auto; }
}
)CSS";

// Wraps a body in the whole document. The style is inlined, the title appears both in <title> and
// in the heading, and every report ends with the same footer.
std::string page(const std::string& title, const std::string& subtitle, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"generator\" content=\"talwen\">\n<title>" +
           esc(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<header><h1>" + esc(title) +
           "</h1><p class=\"sub\">" + esc(subtitle) + "</p></header>\n" + body +
           "<footer>Made by talwen: hydrodynamic journal bearing, Reynolds equation solved by over-relaxation. "
           "SI units, with the engineering units beside them. The numbers are those of the command's JSON "
           "document (each carries its exact value in data-value).</footer>\n</body>\n</html>\n";
}

// The run record and the warnings.
std::string recordSection(const json& doc, const ReportMaking& making, const std::string& kind,
                          const std::vector<std::string>& warnings) {
    // The wall-time and status rows appear only when the document holds a finite number and a
    // string there. The command row appears only when a command line was kept.
    std::string t = "<table class=\"keep rec\"><tbody>";
    const auto row = [&t](const std::string& what, const std::string& value) {
        t += "<tr><th>" + esc(what) + "</th><td>" + esc(value) + "</td></tr>";
    };
    row("data set", text(doc, "data_set"));
    row("calculation", kind);
    row("program", "talwen " + text(doc, "run.version"));
    row("date", making.date);
    if (!making.command.empty()) row("command", making.command);
    row("solver path", text(doc, "run.solver_path"));
    row("threads", text(doc, "run.threads"));
    const double wall = num(doc, "run.wall_time_s");
    if (std::isfinite(wall)) row("wall time", show(wall, 3) + " s");
    if (const json* status = find(doc, "status"); status != nullptr && status->is_string())
        row("status", status->get<std::string>());
    t += "</tbody></table>";
    if (warnings.empty()) {
        t += "<p>Warnings: none.</p>";
    } else {
        t += "<h3>Warnings</h3><ul class=\"warnings\">";
        for (const std::string& w : warnings) t += "<li>" + esc(w) + "</li>";
        t += "</ul>";
    }
    return section("record", "Run record", t);
}

std::vector<std::string> warningsOf(const json& doc) {
    std::vector<std::string> out;
    // Only the string entries of a warnings array are kept; anything else in it is left out
    // without a word.
    if (const json* w = find(doc, "warnings"); w != nullptr && w->is_array())
        for (const json& x : *w)
            if (x.is_string()) out.push_back(x.get<std::string>());
    return out;
}

// The inputs, grouped and named, from the document's "input".
std::string inputSection(const json& doc) {
    // Without an input object the whole section is omitted. Within it, a missing value shows as a
    // dash through numberCell.
    if (find(doc, "input") == nullptr) return {};
    std::string t;
    t += "<div class=\"pair\">";
    t += Quantities(doc, "Load and speed")
             .add("static load", "W", "input.WZ_N", "N", "kN", 1e-3)
             .add("direction of the load", "α", "input.ALFW_deg", "°")
             .add("speed", "n", "input.OBR_rpm", "rpm")
             .html();
    t += Quantities(doc, "Geometry")
             .add("journal diameter", "D", "input.D_m", "m", "mm", 1e3)
             .add("bearing length", "L", "input.L_m", "m", "mm", 1e3)
             .add("radial clearance", "c", "input.CR_m", "m", "µm", 1e6)
             .add("axial length of the grooves", "b", "input.BR_m", "m", "mm", 1e3)
             .add("number of wedges", "LKL", "input.LKL", "–")
             .html();
    t += "</div>";
    // the wedges
    if (const json* wedges = find(doc, "input.wedges"); wedges != nullptr && wedges->is_array()) {
        // One row for each array element, numbered from 1, with paths built as
        // input.wedges.K.FIPW_deg and so on.
        t += "<table class=\"keep\"><caption>Wedges (angles from +x towards +y, in the sense of rotation)</caption>"
             "<thead><tr><th>wedge</th><th>start φ₁ [°]</th><th>end φ₂ [°]</th><th>bore centre x [c]</th>"
             "<th>bore centre y [c]</th><th>grid intervals</th></tr></thead><tbody>";
        for (std::size_t k = 0; k < wedges->size(); ++k) {
            const std::string p = "input.wedges." + std::to_string(k) + ".";
            t += "<tr><th>" + std::to_string(k + 1) + "</th>" + numberCell(doc, p + "FIPW_deg") +
                 numberCell(doc, p + "FIKW_deg") + numberCell(doc, p + "XSW") + numberCell(doc, p + "YSW") +
                 numberCell(doc, p + "NPFI") + "</tr>";
        }
        t += "</tbody></table>";
    }
    t += "<div class=\"pair\">";
    // ILEP is read as a number, so any non-zero value, and also a missing one (NaN != 0 is true),
    // is described as the oil law at temperature T.
    const bool lawFromTemperature = num(doc, "input.ILEP") != 0;
    Quantities oil(doc, "Oil and supply");
    oil.words("viscosity law", "ILEP",
              lawFromTemperature ? "oil law at the temperature T (ILEP = " + text(doc, "input.ILEP") + ")"
                                 : "constant viscosity η (ILEP = 0)")
        .add("oil temperature", "T", "input.TEMP_C", "°C")
        .add("dynamic viscosity (ILEP = 0)", "η", "input.ETA_Pa_s", "Pa·s", "mPa·s", 1e3)
        .add("oil density", "ρ", "input.RO_kg_m3", "kg/m³")
        .add("supply pressure", "p₀", "input.PZW_Pa", "Pa", "MPa", 1e-6)
        .add("loss coefficient of the groove flow", "KPAR", "input.KPAR", "–")
        .add("floor of the film thickness", "HGRW", "input.HGRW_m", "m", "µm", 1e6);
    t += oil.html();
    t += Quantities(doc, "Calculation")
             .add("start eccentricity ratio", "ε₀", "input.EPS", "–")
             .add("start angle of the journal centre", "γ₀", "input.GAM_deg", "°")
             .add("axial grid intervals (half bush)", "NPZ", "input.NPZ", "–")
             .add("tolerance of the pressure solution", "TOL", "input.TOL", "–")
             .add("sweep limit of one pressure solution", "IMAX", "input.IMAX", "–")
             .add("equilibrium tolerance (of the load)", "DOKW", "input.DOKW", "–")
             .add("limit of equilibrium iterations", "ISOM", "input.ISOM", "–")
             .add("first step of the search", "DXY0", "input.DXY0", "c")
             .html();
    t += "</div>";
    t += Quantities(doc, "Rotor and excitation (forced orbit)")
             .add("one-directional harmonic load", "RA", "input.RA", "× W")
             .add("rotating load", "RB", "input.RB", "× W")
             .add("frequency ratio (used when KLA = 0)", "KOM", "input.KOM", "–")
             .add("excitation frequency / shaft speed", "KLA", "input.KLA", "–")
             .add("direction of the one-directional load", "FIO", "input.FIO_deg", "°")
             .add("rotor-mass factor", "RG", "input.RG", "–")
             .add("rotor flexibility (0 = rigid)", "MI", "input.MI", "–")
             .html();
    return section("inputs", "Inputs", t, true);
}

// The quantities derived from the inputs.
std::string derivedSection(const json& doc) {
    if (find(doc, "derived") == nullptr) return {};
    // W, L and D come from input, so the sliding speed and the mean specific load are computed
    // here. For example, D = 0.1 m at ω = 100 rad/s gives U = 5 m/s. A missing input makes both
    // NaN, shown as a dash.
    const double W = num(doc, "input.WZ_N"), L = num(doc, "input.L_m"), D = num(doc, "input.D_m");
    const double omega = num(doc, "derived.OMEGA_rad_s");
    Quantities q(doc, "Derived from the inputs");
    q.add("viscosity used", "η", "derived.ETA_Pa_s", "Pa·s", "mPa·s", 1e3)
        .add("angular speed", "ω", "derived.OMEGA_rad_s", "rad/s", "rpm", 30.0 / kPi)
        .derived("sliding speed of the journal surface", "U = ω·D/2", omega * D / 2.0, "m/s")
        .derived("mean specific load", "W/(L·D)", W / (L * D), "Pa", "MPa", 1e-6)
        .add("relative clearance", "ψ = 2c/D", "derived.WLUZ", "–", "‰", 1e3)
        .add("length ratio", "L/D", "derived.ZL", "–")
        .add("pressure scale", "p₀ = η·ω/ψ²", "derived.P0_Pa", "Pa", "MPa", 1e-6)
        .add("force scale", "F₀ = p₀·L·D", "derived.F0_N", "N", "kN", 1e-3)
        .add("load number of the static load", "So = W/F₀", "dimensionless.SOZ", "–")
        .add("axial grid lines", "NZ", "derived.NZ", "–")
        .add("circumferential grid lines (all wedges)", "NFIT", "derived.NFIT", "–")
        .add("film-force evaluations of the search", "ISO", "derived.ISO", "–");
    return section("derived", "Derived quantities", q.html());
}

std::string resultsSection(const json& doc) {
    if (find(doc, "si") == nullptr) return {};
    // The attitude angle is wrapped into (-180, 180]. With γ = 350° and α = 20°, fmod gives 330,
    // which becomes -30°. fmod keeps the sign of γ − α, so both corrections are needed.
    const double gam = num(doc, "si.GAM_deg"), alfw = num(doc, "input.ALFW_deg");
    double attitude = std::fmod(gam - alfw, 360.0);
    if (attitude > 180.0) attitude -= 360.0;
    if (attitude <= -180.0) attitude += 360.0;
    // W here is the x film force, and the carried load is the hypotenuse of Fx and Fy.
    const double W = num(doc, "si.WX_N"), WY = num(doc, "si.WY_N");
    Quantities q(doc, "Equilibrium, film, pressure, power loss and flow");
    q.add("eccentricity ratio", "ε", "si.EPS", "–")
        .add("angle of the journal centre", "γ", "si.GAM_deg", "°")
        .derived("attitude angle (from the load line, in the sense of rotation)", "γ − α", attitude, "°")
        .add("direction of the carried load", "φ_F", "si.FI_deg", "°")
        .add("film force, x", "Fx", "si.WX_N", "N", "kN", 1e-3)
        .add("film force, y", "Fy", "si.WY_N", "N", "kN", 1e-3)
        .derived("carried load", "|F|", std::hypot(W, WY), "N", "kN", 1e-3)
        .add("load number of the film force", "So", "si.SO", "–")
        .add("minimum film thickness", "h_min", "si.HMIN_m", "m", "µm", 1e6)
        .add("peak pressure", "p_max", "si.PMAX_Pa", "Pa", "MPa", 1e-6)
        .add("power loss", "P", "si.GM_kW", "kW", "W", 1e3)
        .add("oil flow", "Q", "si.QC_m3_s", "m³/s", "l/min", 6e4);
    return section("results", "Results", q.html());
}

// The thermal result and the design checks.
std::string thermalSection(const json& doc) {
    // The section appears only when the document has a thermal object.
    if (find(doc, "thermal") == nullptr) return {};
    std::string t;
    Quantities q(doc, "Heat balance");
    q.words("lubricant", "", plots::typesetUnits(text(doc, "thermal.lubricant.description")))
        .add("inlet temperature", "T_in", "thermal.inlet_C", "°C")
        .add("effective temperature (T_in + T_out)/2", "T_eff", "thermal.effective_C", "°C")
        .add("outlet temperature", "T_out", "thermal.outlet_C", "°C")
        .add("viscosity at T_eff", "η", "thermal.viscosity_Pa_s", "Pa·s", "mPa·s", 1e3)
        .add("density at T_eff", "ρ", "thermal.density_kg_m3", "kg/m³")
        .add("fraction of the loss carried by the oil", "k", "thermal.heat_to_oil", "–")
        .add("operating-point calculations", "", "thermal.iterations", "–");
    t += q.html();
    if (const json* checks = find(doc, "checks"); checks != nullptr && checks->is_array() && !checks->empty()) {
        t += "<table class=\"keep\"><caption>Design checks</caption><thead><tr><th>check</th><th>value</th>"
             "<th>limit</th><th>margin</th><th>unit</th><th>shown in</th><th>value</th><th>limit</th><th>result</th>"
             "</tr></thead><tbody>";
        for (std::size_t i = 0; i < checks->size(); ++i) {
            const std::string p = "checks." + std::to_string(i) + ".";
            const std::string unit = text(doc, p + "unit");
            std::string eng = unit;
            double f = 1.0;
            // The unit of each check picks its engineering form and factor; any unit other than m,
            // Pa, rad/s and C is shown unchanged with factor 1. Each comma expression sets both
            // eng and f in one statement.
            if (unit == "m") eng = "µm", f = 1e6;
            if (unit == "Pa") eng = "MPa", f = 1e-6;
            if (unit == "rad/s") eng = "rpm", f = 30.0 / kPi;
            if (unit == "C") eng = "°C";
            // ok must exist and be the JSON value true; a missing key or any other value shows
            // FAILED.
            const bool ok = find(doc, p + "ok") != nullptr && (*find(doc, p + "ok")) == true;
            std::string name = text(doc, p + "name");
            // Underscores in a check's name become spaces, so a_b reads a b.
            std::replace(name.begin(), name.end(), '_', ' ');
            t += "<tr><th>" + esc(name) + "</th>" + numberCell(doc, p + "value") + numberCell(doc, p + "limit") +
                 numberCell(doc, p + "margin") + textCell(unit == "C" ? "°C" : unit) + textCell(eng) +
                 derivedCell(num(doc, p + "value") * f) + derivedCell(num(doc, p + "limit") * f) +
                 "<td class=\"" + (ok ? "ok" : "fail") + "\">" + (ok ? "ok" : "FAILED") + "</td></tr>";
            const std::string note = text(doc, p + "note");
            // A note gets its own row under its check, spanning every column after the first.
            if (!note.empty()) t += "<tr><td></td><td colspan=\"8\">" + esc(note) + "</td></tr>";
        }
        t += "</tbody></table>";
    }
    // Any verdict other than pass or fail, including none at all, is reported as a heat balance
    // that did not converge, together with thermal.reason.
    const std::string verdict = text(doc, "verdict");
    if (verdict == "pass") {
        t += "<p class=\"ok\" data-key=\"verdict\">Verdict: every design check passes.</p>";
    } else if (verdict == "fail") {
        t += "<p class=\"fail\" data-key=\"verdict\">Verdict: at least one design check fails.</p>";
    } else {
        t += "<p class=\"fail\" data-key=\"verdict\">No verdict: the heat balance did not converge (" +
             esc(text(doc, "thermal.reason")) + ").</p>";
    }
    return section("thermal", "Operating temperature and design checks", t);
}

// The frame of the coefficients, drawn: x to the right, y up, angles and
// rotation from +x towards +y, the load and the journal centre.
std::string frameSvg(const json& doc) {
    // Maps clearances onto the 200-unit viewBox, with the centre at (100, 100) and radius 70
    // standing for one clearance. fy flips y because SVG's y points down, so ε = 0.5 at γ = 90°
    // puts the dot at (100, 65). ALFW is converted from degrees, while GAM is read in radians.
    const double alfw = num(doc, "input.ALFW_deg") * kPi / 180.0;
    const double gam = num(doc, "dimensionless.GAM_rad");
    const double eps = num(doc, "si.EPS");
    const auto p = [](double v) { return show(v, 5); };
    const auto fx = [](double v) { return 100.0 + 70.0 * v; };
    const auto fy = [](double v) { return 100.0 - 70.0 * v; };
    std::string s =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 200\" role=\"img\" "
        "aria-label=\"the frame of the coefficients\">"
        "<defs><marker id=\"frame-head\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"7\" "
        "markerHeight=\"7\" orient=\"auto-start-reverse\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\"context-stroke\"/>"
        "</marker></defs>"
        "<circle cx=\"100\" cy=\"100\" r=\"70\" fill=\"none\" stroke=\"#555\" stroke-width=\"1.5\"/>"
        "<line x1=\"100\" y1=\"100\" x2=\"190\" y2=\"100\" stroke=\"#000\" stroke-width=\"1.5\" "
        "marker-end=\"url(#frame-head)\"/>"
        "<line x1=\"100\" y1=\"100\" x2=\"100\" y2=\"10\" stroke=\"#000\" stroke-width=\"1.5\" "
        "marker-end=\"url(#frame-head)\"/>"
        "<text x=\"184\" y=\"116\" font-size=\"13\" font-style=\"italic\">x</text>"
        "<text x=\"108\" y=\"16\" font-size=\"13\" font-style=\"italic\">y</text>"
        "<path d=\"M 160.6 65 A 70 70 0 0 1 135 39.4\" fill=\"none\" stroke=\"#1e2878\" stroke-width=\"2\" "
        "marker-end=\"url(#frame-head)\"/>"
        "<text x=\"150\" y=\"34\" font-size=\"11\" fill=\"#1e2878\">rotation</text>";
    // The load arrow reaches 0.8 of the radius, and its label sits at 0.9 of the radius, shifted
    // by 4 units. Both are left out when ALFW is missing.
    if (std::isfinite(alfw)) {
        s += "<line x1=\"100\" y1=\"100\" x2=\"" + p(fx(0.8 * std::cos(alfw))) + "\" y2=\"" +
             p(fy(0.8 * std::sin(alfw))) +
             "\" stroke=\"#c81e1e\" stroke-width=\"2\" marker-end=\"url(#frame-head)\"/>"
             "<text x=\"" +
             p(fx(0.9 * std::cos(alfw)) + 4) + "\" y=\"" + p(fy(0.9 * std::sin(alfw)) + 4) +
             "\" font-size=\"11\" fill=\"#c81e1e\">W</text>";
    }
    // The journal centre is drawn only when both the angle and the eccentricity are present.
    if (std::isfinite(gam) && std::isfinite(eps)) {
        s += "<circle cx=\"" + p(fx(eps * std::cos(gam))) + "\" cy=\"" + p(fy(eps * std::sin(gam))) +
             "\" r=\"3.5\" fill=\"#000\"/>";
    }
    s += "</svg>";
    return s;
}

std::string coefficientsSection(const json& doc) {
    // Whether the section appears depends on si.C11_N_m alone; the other seven paths are read
    // regardless and show a dash when absent.
    if (find(doc, "si.C11_N_m") == nullptr) return {};
    const auto matrix = [&](const std::string& caption, const std::string& kind, const std::string& unit,
                            const std::string& eng, double sign, const std::string& symbol) {
        std::string t = "<table class=\"keep\"><caption>" + esc(caption) + "</caption><thead><tr><th></th><th>" +
                        "j = 1 (x)</th><th>j = 2 (y)</th><th>j = 1 (x)</th><th>j = 2 (y)</th></tr><tr><th></th>"
                        "<th colspan=\"2\">[" +
                        esc(unit) + "]</th><th colspan=\"2\">[" + esc(eng) + "]</th></tr></thead><tbody>";
        for (int i = 1; i <= 2; ++i) {
            t += "<tr><th>" + symbol + std::to_string(i) + "j, i = " + std::to_string(i) + (i == 1 ? " (x)" : " (y)") +
                 "</th>";
            for (int j = 1; j <= 2; ++j) {
                // The path is built from kind and the two indices: kind C gives si.C12_N_m and
                // kind D gives si.D12_Ns_m.
                const std::string path = "si." + kind + std::to_string(i) + std::to_string(j) +
                                         (kind == "C" ? "_N_m" : "_Ns_m");
                // Film-convention cells carry the document's exact value; the negated rotordynamic
                // cells are derived and carry none.
                if (sign > 0) {
                    t += numberCell(doc, path);
                } else {
                    t += derivedCell(-num(doc, path));
                }
            }
            for (int j = 1; j <= 2; ++j) {
                const std::string path = "si." + kind + std::to_string(i) + std::to_string(j) +
                                         (kind == "C" ? "_N_m" : "_Ns_m");
                // The engineering columns are in MN/m and MN·s/m, so the value is signed and then
                // scaled by 1e-6.
                t += derivedCell(sign * num(doc, path) * 1e-6);
            }
            t += "</tr>";
        }
        return t + "</tbody></table>";
    };
    std::string t;
    t += "<div class=\"pair frame-pair\"><figure class=\"frame\">" + frameSvg(doc) +
         "<figcaption>The frame: x to the right, y up; angles from +x towards +y, in the sense of rotation; "
         "W the load, the dot the journal centre.</figcaption></figure><div>";
    t += para("Index i: the direction of the force on the journal; index j: the direction of the motion of the "
              "journal (1 = x, 2 = y).");
    t += "<p><b>Film convention</b> (as the .WSP report): C<sub>ij</sub> = ∂F<sub>i</sub>/∂x<sub>j</sub>, "
         "D<sub>ij</sub> = ∂F<sub>i</sub>/∂ẋ<sub>j</sub>, the derivatives of the film force on the journal; "
         "a restoring film has negative direct terms.</p>";
    t += "<p><b>Rotordynamic convention</b>: k<sub>ij</sub> = −C<sub>ij</sub>, c<sub>ij</sub> = −D<sub>ij</sub>: "
         "the film force on the journal is F = −k·x − c·ẋ, so a restoring film has positive direct terms "
         "(the form rotor programs take).</p></div></div>";
    t += "<div class=\"pair\">";
    t += matrix("Stiffness, film convention C", "C", "N/m", "MN/m", 1.0, "C");
    t += matrix("Damping, film convention D", "D", "N·s/m", "MN·s/m", 1.0, "D");
    t += "</div><div class=\"pair\">";
    t += matrix("Stiffness, rotordynamic convention k = −C", "C", "N/m", "MN/m", -1.0, "k");
    t += matrix("Damping, rotordynamic convention c = −D", "D", "N·s/m", "MN·s/m", -1.0, "c");
    t += "</div>";
    return section("coefficients", "Stiffness and damping coefficients", t);
}

std::string stabilitySection(const json& doc) {
    if (find(doc, "dynamics") == nullptr) return {};
    // A limit that is missing, zero or negative gives no margin row and no stable or unstable
    // sentence; the paragraph below hands the decision to the roots instead.
    const double limit = num(doc, "dynamics.OMEGAGR_rad_s");
    const double omega = num(doc, "derived.OMEGA_rad_s");
    std::string t;
    Quantities q(doc, "Stability of the journal");
    q.add("running speed", "ω", "derived.OMEGA_rad_s", "rad/s", "rpm", 30.0 / kPi)
        .add("stability limit (dimensionless)", "ω̄_gr", "dynamics.OMOGR", "–")
        .add("stability limit", "ω_gr", "dynamics.OMEGAGR_rad_s", "rad/s", "rpm", 30.0 / kPi)
        .add("reference frequency", "ω₀", "dynamics.OMEGA0_rad_s", "rad/s", "Hz", 1.0 / (2.0 * kPi));
    if (std::isfinite(limit) && limit > 0) q.derived("stability margin", "ω_gr/ω", limit / omega, "–");
    t += q.html();
    if (std::isfinite(limit) && limit > 0) {
        // Stable means strictly below the limit, so a running speed equal to the limit is reported
        // as unstable.
        const bool stable = omega < limit;
        t += std::string("<p class=\"") + (stable ? "ok" : "fail") + "\">" +
             (stable ? "Stable: the running speed lies below the stability limit."
                     : "Unstable: the running speed lies above the stability limit (oil whirl).") +
             "</p>";
    } else {
        t += para("The stability formula gives no real limit speed (ω_gr ≤ 0): the roots of the characteristic "
                  "equation below decide; a root with a positive real part means an unstable journal.");
    }
    if (const json* roots = find(doc, "dynamics.roots"); roots != nullptr && roots->is_array()) {
        t += "<table class=\"keep\"><caption>Roots of the characteristic equation (u + i·v)/ω</caption><thead>"
             "<tr><th>root</th><th>real part u/ω</th><th>imaginary part v/ω</th></tr></thead><tbody>";
        for (std::size_t i = 0; i < roots->size(); ++i) {
            const std::string p = "dynamics.roots." + std::to_string(i) + ".";
            // A root whose real and imaginary parts are both exactly zero is skipped, yet later
            // rows keep their array position in the numbering, which leaves gaps.
            if (num(doc, p + "RR") == 0 && num(doc, p + "RI") == 0) continue;
            t += "<tr><th>" + std::to_string(i + 1) + "</th>" + numberCell(doc, p + "RR", 1.0, 5) +
                 numberCell(doc, p + "RI", 1.0, 5) + "</tr>";
        }
        t += "</tbody></table>";
    }
    return section("stability", "Stability", t);
}

std::string orbitTable(const json& doc, const std::string& path, const std::string& caption) {
    // Orbit values are in clearances, and multiplying by CR·1e6 gives micrometres: 0.2 c with CR =
    // 50 µm shows 10.00 µm.
    const double CR = num(doc, "input.CR_m");
    Quantities q(doc, caption);
    q.add("semi-major axis", "a", path + ".AEL", "c", "µm", CR * 1e6)
        .add("semi-minor axis", "b", path + ".BEL", "c", "µm", CR * 1e6)
        .add("direction of the major axis", "", path + ".GEL_deg", "°")
        .add("end of the major axis, x", "", path + ".XA", "c", "µm", CR * 1e6)
        .add("end of the major axis, y", "", path + ".YA", "c", "µm", CR * 1e6);
    return q.html();
}

std::string orbitSection(const json& doc) {
    const json* journal = find(doc, "dynamics.journal_orbit");
    // A missing or null journal orbit omits the section; the rotor orbit is added only when it,
    // too, is present and not null.
    if (journal == nullptr || journal->is_null()) return {};
    std::string t = para("The forced orbit about the operating point under the harmonic load of the data set "
                         "(x(θ) = A sin θ + B cos θ, y(θ) = C sin θ + D cos θ, in radial clearances c).");
    t += "<div class=\"pair\">" + orbitTable(doc, "dynamics.journal_orbit", "Orbit of the journal centre");
    const json* rotor = find(doc, "dynamics.rotor_orbit");
    if (rotor != nullptr && !rotor->is_null()) t += orbitTable(doc, "dynamics.rotor_orbit", "Orbit of the rotor centre");
    t += "</div>";
    return section("orbits", "Orbits", t);
}

std::string pictureSection(const std::vector<plots::Picture>& pictures) {
    if (pictures.empty()) return {};
    std::string t;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const plots::Picture& p = pictures[i];
        // Each picture gets its own id prefix (p0-, p1-, ...), so ids from separate SVGs cannot
        // collide once they are inlined in one page.
        t += "<figure id=\"picture-" + esc(p.name) + "\">" + inlineSvg(p.svg, "p" + std::to_string(i) + "-", p.caption) +
             "<figcaption>Figure " + std::to_string(i + 1) + ": " + esc(p.caption) + "</figcaption></figure>\n";
    }
    // Built without section() so that it carries the pictures class, whose print rules start every
    // figure except the first on a new page.
    return "<section id=\"pictures\" class=\"pictures flow\"><h2>Pictures</h2>" + t + "</section>\n";
}

// --------------------------------------------------- sweeps, studies --

// A column of a table of points: its heading, the key of the point, how to
// show it.
struct Column {
    // key is relative to a point, so EPS means points.N.EPS; factor converts the document value
    // into unit.
    std::string heading;
    std::string unit;
    std::string key;
    double factor = 1.0;
    int sig = 4;
};

// The result columns of every point in a sweep or study table; the static list is built on first
// call and shared afterwards.
const std::vector<Column>& pointColumns() {
    static const std::vector<Column> columns{
        {"ε", "–", "EPS", 1.0, 4},           {"γ", "°", "GAM_deg", 1.0, 4},
        {"h min", "µm", "HMIN_m", 1e6, 4},   {"p max", "MPa", "PMAX_Pa", 1e-6, 4},
        {"P", "kW", "GM_kW", 1.0, 4},        {"Q", "l/min", "QC_m3_s", 6e4, 4},
        {"ω_gr", "rpm", "OMEGAGR_rad_s", 30.0 / kPi, 4}};
    return columns;
}

// Returns empty when the document has no points array, which leaves the table section with only
// its heading.
std::string pointTable(const json& doc, const std::vector<Column>& leading, const std::vector<Column>& trailing,
                       const std::string& caption) {
    const json* points = find(doc, "points");
    if (points == nullptr || !points->is_array()) return {};
    // The columns run as the leading items, then the fixed point columns, then the trailing ones,
    // followed by a status column.
    std::vector<Column> columns = leading;
    for (const Column& c : pointColumns()) columns.push_back(c);
    for (const Column& c : trailing) columns.push_back(c);
    std::string t = "<table class=\"long points\"><caption>" + esc(caption) + "</caption><thead><tr>";
    for (const Column& c : columns) t += "<th>" + esc(c.heading) + "</th>";
    t += "<th>status</th></tr><tr>";
    for (const Column& c : columns) t += "<th>" + (c.unit.empty() ? std::string() : "[" + esc(c.unit) + "]") + "</th>";
    t += "<th></th></tr></thead><tbody>";
    for (std::size_t i = 0; i < points->size(); ++i) {
        const std::string p = "points." + std::to_string(i) + ".";
        t += "<tr>";
        for (const Column& c : columns) {
            const json* v = find(doc, p + c.key);
            // A string in a point cell is a verdict or other text, not a number. A "fail" verdict
            // is extended with the names of its failed checks, so it reads like "fail: a, b".
            if (v != nullptr && v->is_string()) {
                const std::string s = v->get<std::string>();
                std::string shown = s;
                // a failing verdict names the checks that fail
                if (const json* checks = find(doc, p + "checks"); s == "fail" && checks != nullptr && checks->is_array()) {
                    std::string failed;
                    for (const json& check : *checks) {
                        // A check without an ok key counts as passing and is not listed.
                        if (check.value("ok", true)) continue;
                        std::string name = check.value("name", "");
                        std::replace(name.begin(), name.end(), '_', ' ');
                        failed += (failed.empty() ? "" : ", ") + name;
                    }
                    if (!failed.empty()) shown += ": " + failed;
                }
                t += std::string("<td class=\"") + (s == "pass" ? "ok" : s == "fail" ? "fail" : "") + "\">" +
                     esc(shown) + "</td>";
            } else if (c.key == "OMEGAGR_rad_s" && num(doc, p + c.key) <= 0) {
                // the formula gives no real limit speed: the roots decide
                t += "<td class=\"n\" data-key=\"" + esc(p + c.key) + "\" data-value=\"" +
                     exact(num(doc, p + c.key)) + "\">no real limit</td>";
            } else {
                // A missing ω_gr lands here rather than in the "no real limit" branch, since NaN
                // <= 0 is false, and it shows a dash.
                t += numberCell(doc, p + c.key, c.factor, c.sig);
            }
        }
        t += textCell(text(doc, p + "status")) + "</tr>";
    }
    return t + "</tbody></table>";
}

std::string completedText(const json& doc) {
    const json* points = find(doc, "points");
    if (points == nullptr || !points->is_array()) return {};
    std::size_t done = 0;
    for (const json& p : *points)
        if (p.contains("completed") && p["completed"] == true) ++done;
    return std::to_string(done) + " of " + std::to_string(points->size()) + " points completed.";
}

std::vector<std::string> pointWarnings(const json& doc) {
    std::vector<std::string> out = warningsOf(doc);
    const json* points = find(doc, "points");
    if (points == nullptr || !points->is_array()) return out;
    std::size_t atFloor = 0;
    // A point counts when it has a non-empty warnings array, whatever those warnings say; they are
    // all summed up as one line about the film floor.
    for (const json& p : *points)
        if (p.contains("warnings") && p["warnings"].is_array() && !p["warnings"].empty()) ++atFloor;
    if (atFloor > 0)
        out.push_back("at " + std::to_string(atFloor) + " of " + std::to_string(points->size()) +
                      " points the film fell below the floor HGRW in the final evaluation: the minimum film and "
                      "the results near the thinnest film show the floor");
    return out;
}

}  // namespace

std::string reportDate() {
    // The date is the time of the call in UTC, to the minute.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    const std::tm utc = platform::utcTime(now);
    char buffer[40];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M UTC", &utc);
    return buffer;
}

namespace {
// A function-local static, so the kept line exists before its first use; keepCommandLine
// overwrites it and reportMaking reads it.
std::string& keptCommandLine() {
    static std::string line;
    return line;
}
}  // namespace

void keepCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        // The first word is always written as talwen, whatever argv[0] held.
        std::string word = i == 0 ? std::string("talwen") : std::string(argv[i]);
        // A word that is empty or holds a blank, tab, quote or parenthesis is wrapped in single
        // quotes.
        const bool quote = word.empty() || word.find_first_of(" \t'\"()") != std::string::npos;
        line += (i == 0 ? "" : " ") + (quote ? "'" + word + "'" : word);
    }
    keptCommandLine() = line;
}

// Pairs the kept command line with the current date for the run record.
ReportMaking reportMaking() { return {keptCommandLine(), reportDate()}; }

std::string inlineSvg(const std::string& svg, const std::string& prefix, const std::string& caption) {
    // Everything before the first "<svg", such as an XML declaration, is dropped; text without
    // "<svg" gives an empty string.
    const std::size_t begin = svg.find("<svg");
    if (begin == std::string::npos) return {};
    std::string s = svg.substr(begin);
    // the size comes from the page: drop the width and height of the root
    const std::size_t rootEnd = s.find('>');
    std::string root = s.substr(0, rootEnd);
    for (const char* attribute : {"width=\"", "height=\""}) {
        // An attribute is found only when it follows a newline and two spaces. From that newline,
        // 3 characters plus the attribute's length land just past the opening quote, so q is the
        // closing quote, and the erase removes everything from the newline through it.
        const std::size_t a = root.find(std::string("\n  ") + attribute);
        if (a == std::string::npos) continue;
        const std::size_t q = root.find('"', a + 3 + std::char_traits<char>::length(attribute));
        root.erase(a, q + 1 - a);
    }
    root += " role=\"img\" aria-label=\"" + esc(caption) + "\"";
    s = root + s.substr(rootEnd);
    // ids, and the references to them, with the prefix
    std::vector<std::string> ids;
    // Collects every id value wherever it appears; with prefix p0-, id="a" later becomes
    // id="p0-a".
    for (std::size_t p = s.find(" id=\""); p != std::string::npos; p = s.find(" id=\"", p + 1)) {
        const std::size_t q = s.find('"', p + 5);
        ids.push_back(s.substr(p + 5, q - p - 5));
    }
    for (const std::string& id : ids) {
        // Each id is rewritten in all three of its forms. The search resumes after the replaced
        // text, so one occurrence is never prefixed twice.
        for (const std::string& form : {" id=\"" + id + "\"", "url(#" + id + ")", "href=\"#" + id + "\""}) {
            const std::size_t hash = form.find(id);
            const std::string with = form.substr(0, hash) + prefix + form.substr(hash);
            for (std::size_t p = s.find(form); p != std::string::npos; p = s.find(form, p + with.size()))
                s.replace(p, form.size(), with);
        }
    }
    // keep the document to itself: the trailing newline of the file
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

std::string runReportHtml(const json& doc, const std::vector<plots::Picture>& pictures, const ReportMaking& making) {
    // A thermal object switches the calculation kind and the subtitle. Sections whose data the
    // document lacks return empty strings and do not appear.
    const bool thermal = find(doc, "thermal") != nullptr;
    const std::string name = text(doc, "data_set");
    std::string body;
    body += recordSection(doc, making, thermal ? "operating point at the temperature of the heat balance"
                                               : "operating point (classic run)",
                          warningsOf(doc));
    body += inputSection(doc);
    body += derivedSection(doc);
    body += resultsSection(doc);
    body += thermalSection(doc);
    body += coefficientsSection(doc);
    body += stabilitySection(doc);
    body += orbitSection(doc);
    body += pictureSection(pictures);
    return page("Journal bearing " + name, thermal ? "Operating point by heat balance, results and design checks"
                                                   : "Static and dynamic characteristics of the oil film",
                body);
}

// Like runReportHtml but for a study. The varied items in "items" give both the leading columns of
// the points table and the rows of the study table, and the warnings are the document's own plus a
// count of points with film-floor warnings.
std::string studyReportHtml(const json& doc, const std::vector<plots::Picture>& pictures, const ReportMaking& making) {
    const std::string name = text(doc, "data_set");
    const bool thermal = find(doc, "thermal") != nullptr;
    std::vector<Column> leading;
    std::string itemsText;
    // Each varied item becomes a leading column shown to 6 significant digits. If items::parse or
    // plots::shown throws, the column keeps the raw name, the document's unit and factor 1. Any
    // exception in this block leaves the item's row in the study table with an empty symbol,
    // values and unit.
    if (const json* items = find(doc, "items"); items != nullptr && items->is_array()) {
        for (const json& it : *items) {
            const std::string item = it.value("item", "");
            Column c{item, it.value("unit", ""), item, 1.0, 6};
            try {
                const items::Ref ref = items::parse(item);
                const plots::ShownItem s = plots::shown(ref);
                c = {s.words + " " + s.symbol, s.unit, item, s.factor, 6};
                std::string values;
                for (const json& v : it["values"])
                    values += (values.empty() ? "" : ", ") + plots::shownValue(ref, v.get<double>());
                itemsText += "<tr><th>" + esc(s.words) + "</th><td class=\"sym\">" + esc(s.symbol) + "</td><td>" +
                             esc(item) + "</td><td>" + esc(values) + "</td><td class=\"u\">" + esc(s.unit) +
                             "</td></tr>";
            } catch (const std::exception&) {
                itemsText += "<tr><th>" + esc(item) + "</th><td></td><td>" + esc(item) + "</td><td></td><td></td></tr>";
            }
            leading.push_back(c);
        }
    }
    std::string body;
    body += recordSection(doc, making, thermal ? "study over data-set items, every point by the heat balance"
                                               : "study over data-set items",
                          pointWarnings(doc));
    std::string studyText = "<table class=\"keep\"><caption>Varied items (every combination)</caption><thead><tr>"
                            "<th>item</th><th>symbol</th><th>name</th><th>values</th><th>unit</th></tr></thead><tbody>" +
                            itemsText + "</tbody></table>" + para(completedText(doc));
    if (thermal) {
        Quantities q(doc, "Heat balance of every point");
        q.words("lubricant", "", plots::typesetUnits(text(doc, "thermal.lubricant")))
            .add("inlet temperature", "T_in", "thermal.inlet_C", "°C")
            .add("fraction of the loss carried by the oil", "k", "thermal.heat_to_oil", "–")
            .add("limit: least minimum film", "h_lim", "thermal.limits.minimum_film_m", "m", "µm", 1e6)
            .add("limit: least minimum film by diameter", "", "thermal.limits.minimum_film_default_m", "m", "µm", 1e6)
            .add("limit: highest outlet temperature", "T_max", "thermal.limits.outlet_C", "°C")
            .add("limit: highest mean specific load", "p_max", "thermal.limits.specific_load_Pa", "Pa", "MPa", 1e-6);
        studyText += q.html();
    }
    body += section("study", "Study", studyText);
    body += inputSection(doc);
    std::vector<Column> trailing;
    if (thermal) {
        // With the heat balance, each point adds its effective and outlet temperatures and its
        // verdict. The verdict is a string, so pointTable shows it as pass or fail with the failed
        // checks named.
        trailing = {{"T eff", "°C", "effective_C", 1.0, 4}, {"T out", "°C", "outlet_C", 1.0, 4},
                    {"checks", "", "verdict", 1.0, 4}};
    }
    body += section("table", "Results of the points", pointTable(doc, leading, trailing, "The points of the study"),
                    true);
    body += pictureSection(pictures);
    return page("Journal bearing " + name + ": study", thermal ? "Study over data-set items with the heat balance"
                                                               : "Study over data-set items",
                body);
}

}  // namespace talwen::frontend
