/*
 * Writes the text of a new data set and runs the new command. newDataSetText checks the options
 * both bearing kinds share, then hands over to tiltingPadText or lays out a plain bearing whose
 * equally spaced grooves put the load line through the middle of a wedge. Both build ten heading
 * lines and records A to H (for pads, also the block after H) as text, then parse and validate
 * that text, so an option set the reader refuses throws instead of being written. addNewCommand
 * binds the command line to a NewOptions. newCommand generates the text, refuses to replace a data
 * set, creates DAN/ and WYN/, writes the file with an exclusive create and adds DAN/AANAZWA when
 * missing.
 */
#include "frontend/new_data_set.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/classic.hpp"
#include "app/setup.hpp"
#include "frontend/command.hpp"
#include "io/checks.hpp"
#include "io/platform.hpp"
#include "io/reader.hpp"

namespace talwen::frontend {

namespace {

namespace fs = std::filesystem;

// Grid the manual recommends for about 1 % in the coefficients: 2.5 deg
// between circumferential lines, 16 axial intervals over the half bush.
constexpr double kGridSpacingDeg = 2.5;
constexpr int kAxialIntervals = 16;
// Tilting pads: 1.25 deg along the pad and 48 axial intervals give the static
// results to 0.5 % and the coefficients to 0.1 % (docs/validation.md).
constexpr double kPadSpacingDeg = 1.25;
constexpr int kPadAxialIntervals = 48;

// The shortest text that reads back to the same value.
std::string num(double v) {
    // std::to_chars without a precision gives the shortest text that reads back to the same
    // double, e.g. 0.1 gives "0.1"; 64 characters hold any double.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Angle in [0, 360).
double wrap360(double deg) {
    // fmod keeps the sign of deg, so a negative remainder is lifted by one turn: -90 stays -90 and
    // becomes 270, while 725 gives 5.
    double a = std::fmod(deg, 360.0);
    if (a < 0) a += 360.0;
    return a;
}

void requirePositive(double v, const char* option) {
    // Written as !(v > 0) so a NaN fails too; infinity is refused by the finiteness test.
    if (!(v > 0) || !std::isfinite(v)) {
        throw std::invalid_argument(std::string(option) + " " + num(v) + ": must be a number greater than 0");
    }
}

// Six significant digits, for values the command derives (groove length,
// limit film): 0.04 rather than 0.04000000000000001.
std::string rounded(double v) {
    char buf[32];
    // %.6g keeps six significant digits and drops trailing zeros, so 0.8 * 0.05 prints as 0.04.
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

}  // namespace

// A tilting-pad bearing: no wedges (LKL = 0), the pads block after record H,
// the grid of the grid study (1.25 deg along the pad, NPZ = 48).
std::string tiltingPadText(const NewOptions& o) {
    // The range checks come first so the angles below can divide by the pad count; each message
    // names the option and its value.
    if (o.pads < 1 || o.pads > kMaxPads) {
        throw std::invalid_argument("--pads " + std::to_string(o.pads) + ": from 1 to " + std::to_string(kMaxPads) +
                                    " pads");
    }
    // The negated comparisons also reject NaN; with 5 pads the arc may be at most 72 deg.
    if (!(o.padArc > 0) || !(o.padArc * o.pads <= 360.0)) {
        throw std::invalid_argument("--arc " + num(o.padArc) + ": must be greater than 0 and the " +
                                    std::to_string(o.pads) + " pads must fit in a turn (at most " +
                                    num(360.0 / o.pads) + " deg each)");
    }
    if (!(o.pivotOffset >= 0 && o.pivotOffset <= 1)) {
        throw std::invalid_argument("--pivot-offset " + num(o.pivotOffset) +
                                    ": a fraction of the arc from the leading edge, 0 .. 1");
    }
    if (!(o.preload >= 0 && o.preload < 1)) {
        throw std::invalid_argument("--preload " + num(o.preload) + ": from 0 to below 1");
    }
    // Zero is allowed and means a rigid pivot; the pivot stiffness block is then left out of the
    // text.
    if (!(o.pivotStiffness >= 0) || !std::isfinite(o.pivotStiffness)) {
        throw std::invalid_argument("--pivot-stiffness " + num(o.pivotStiffness) + ": 0 (rigid) or more [N/m]");
    }
    // Setting neither flag means the load between pads, as first below shows.
    if (o.loadOnPad && o.loadBetweenPads) {
        throw std::invalid_argument("--load-on-pad and --load-between-pads: give one of them");
    }
    const double alfw = wrap360(o.loadAngle);
    const double pitch = 360.0 / o.pads;
    // pivot angles counted from the load line in the direction of rotation
    const double first = o.loadOnPad ? 0.0 : -0.5 * pitch;
    // Grid intervals along the pad are arc / 1.25 deg rounded, raised to the next even number, at
    // least 2: a 56 deg arc gives 44.8, then 45, then 46, and a 1 deg arc gives 2.
    int npfi = static_cast<int>(std::lround(o.padArc / kPadSpacingDeg));
    if (npfi % 2 != 0) ++npfi;
    if (npfi < 2) npfi = 2;
    const double limitFilm = 0.01 * o.clearance;

    std::vector<std::string> l;
    const auto add = [&l](std::string s) { l.push_back(std::move(s)); };
    // These ten lines up to the column heading are free heading text before record A, the same
    // count the plain bearing writes.
    add("Tilting-pad bearing, " + std::to_string(o.pads) + " pads of " + num(o.padArc) + " deg, load " +
        (o.loadOnPad ? "on a pad" : "between pads"));
    add("Angles [deg] from the x axis, positive in the direction of rotation;");
    add("with y up, 0 = right, 90 = up, 270 = down; the shaft turns from x to y.");
    add("LKL = 0 (record B): no wedges; the pads are given in the block after record H.");
    add("CR is the assembled clearance c_b; EPS, GAM start the search (EPS relative to CR).");
    add("Record A: WZ load [N], ALFW direction of the load [deg], EPS start eccentricity,");
    add(" GAM start angle of the journal centre [deg], TEMP [C] (ILEP <> 0), ETA [Pa s],");
    add(" ILEP 0 = use ETA; 2 or any other = ETA from TEMP by a built-in oil law");
    add("See docs/data-set.md (Tilting-pad bearings) for every item.");
    add("   WZ[N]  ALFW[DEG]  EPS[-]  GAM[DEG]  TEMP[C]  ETA[PA*S]  ILEP");
    // Record A starts the search at EPS 0.2 with GAM on the load line, TEMP 50 and ILEP 0, so ETA
    // is the given viscosity.
    add(num(o.load) + " " + num(alfw) + " 0.2 " + num(alfw) + " 50 " + num(o.viscosity) + " 0");
    add("B: OBR speed [rpm], D journal diameter [m], L length [m], BR (not used),");
    add("   CR assembled clearance c_b [m], LKL = 0 (a tilting-pad bearing)");
    // Record B writes BR as 0 and LKL as 0, the value that marks a tilting-pad bearing.
    add(num(o.speed) + " " + num(o.diameter) + " " + num(o.length) + " 0 " + num(o.clearance) + " 0");
    add("C: no wedges (the line below stays empty)");
    // Records C, D and E each keep their heading line followed by two empty lines.
    add("");
    add("");
    add("D: no wedges");
    add("");
    add("");
    add("E: no wedges");
    add("");
    add("");
    add("F: NPZ axial intervals of the half bush (even), TOL solver tolerance, IMAX");
    add("   sweep limit, DOKW load tolerance, ISOM Newton step limit, DXY0, IDRUK (not used)");
    // Record F for pads: NPZ 48, TOL 1e-6, IMAX 20000, DOKW 1e-4 and ISOM 100, tighter than the
    // grooved bearing's record F.
    add(std::to_string(kPadAxialIntervals) + " 1e-06 20000 0.0001 100 0.05 0");
    add("G: PZW, RO, KPAR (not used: the pad edges lie at ambient pressure),");
    add("   HGRW limit film thickness [m]");
    // PZW is 0 here, where the grooved bearing writes 100000; HGRW is one percent of the
    // clearance.
    add("0 870 1 " + rounded(limitFilm));
    add("H: rotor and excitation of the dynamics on the reduced coefficients");
    add("   (RA, RB, KOM, KLA, FIO, RG, MI as for a fixed bore)");
    add("");
    add("");
    add("   RA   RB   KOM   KLA   FIO[DEG]   RG   MI");
    add("0 0.1 1 1 0 1 0");
    add("TILTING PADS");
    add("   NPAD   WHIRL (whirl frequency / shaft speed of the reduced coefficients)");
    // WHIRL = 1 takes the reduced coefficients at a whirl frequency equal to the shaft speed.
    add(std::to_string(o.pads) + " 1");
    add("   PADARC[DEG] PIVOT[DEG] POFF PRELD PADJ[KG*M2] NPFIP, one pad a line, in the direction of rotation");
    for (int k = 0; k < o.pads; ++k) {
        // Pivots are not wrapped to one turn: 4 pads between pads with the load at 270 deg give
        // pitch 90, first -45 and pivots 225, 315, 405 and 495 deg.
        const double pivot = alfw + first + k * pitch;
        // PADJ is written as 0; NPFIP is the even grid count found above, the same for every pad.
        add(num(o.padArc) + " " + num(pivot) + " " + num(o.pivotOffset) + " " + num(o.preload) + " 0 " +
            std::to_string(npfi));
    }
    if (o.pivotStiffness > 0) {
        add("PIVOT STIFFNESS PIVK[N/M]: radial stiffness of each pad's pivot, 0 = rigid");
        std::string k;
        // One stiffness value per pad, separated by single blanks, all on one line.
        for (int p = 0; p < o.pads; ++p) k += (p == 0 ? "" : " ") + num(o.pivotStiffness);
        add(k);
    }
    std::string text;
    for (const auto& s : l) text += s + '\n';
    // Reading the text back and validating it throws if the data set is refused; the parsed data
    // are not kept.
    const input::ReadResult back = input::DANE(text, "new data set");
    input::validate(back.data, "new data set");
    return text;
}

std::string newDataSetText(const NewOptions& o) {
    // Checks shared by both bearing kinds come before the tilting-pad branch.
    requirePositive(o.diameter, "--diameter");
    requirePositive(o.length, "--length");
    requirePositive(o.clearance, "--clearance");
    requirePositive(o.speed, "--speed");
    requirePositive(o.viscosity, "--viscosity");
    // A load of 0 is allowed: record A then asks for the film force at the start position without
    // an equilibrium search.
    if (!(o.load >= 0) || !std::isfinite(o.load)) {
        throw std::invalid_argument("--load " + num(o.load) + ": must be 0 (no equilibrium search) or greater");
    }
    if (!std::isfinite(o.loadAngle)) throw std::invalid_argument("--load-angle: must be a number");
    if (o.clearance >= 0.5 * o.diameter) {
        throw std::invalid_argument("--clearance " + num(o.clearance) + ": must be far below the radius");
    }
    // The tilting-pad branch returns before the groove checks, so --grooves and --groove-angle
    // play no part in it.
    if (o.tiltingPad) return tiltingPadText(o);
    if (o.loadOnPad || o.loadBetweenPads) {
        throw std::invalid_argument("--load-on-pad and --load-between-pads need --tilting-pad");
    }
    if (o.grooves < 1 || o.grooves > 4) {
        throw std::invalid_argument("--grooves " + std::to_string(o.grooves) + ": from 1 to 4 grooves (wedges)");
    }
    const double pitch = 360.0 / o.grooves;
    // A groove must take less than half the pitch, leaving each wedge more than half: with 2
    // grooves the pitch is 180 deg and the groove must stay below 90.
    if (!(o.grooveAngle > 0) || !(o.grooveAngle < 0.5 * pitch)) {
        throw std::invalid_argument("--groove-angle " + num(o.grooveAngle) + ": must be greater than 0 and below " +
                                    num(0.5 * pitch) + " deg for " + std::to_string(o.grooves) + " groove(s)");
    }
    if (o.clearance >= 0.5 * o.diameter) {
        throw std::invalid_argument("--clearance " + num(o.clearance) + ": must be far below the radius");
    }

    // Grooves centred at ALFW + pitch*(k + 1/2): the load line runs through
    // the middle of a wedge. Wedge k runs from the groove before it to the
    // groove after it; a wedge may cross 0 deg (its end is then above 360).
    const double alfw = wrap360(o.loadAngle);
    // Each wedge spans the pitch less one groove; npfi is span / 2.5 deg rounded, made even, at
    // least 2, and the same for every wedge: 2 grooves of 20 deg give span 160 and npfi 64.
    const double span = pitch - o.grooveAngle;
    int npfi = static_cast<int>(std::lround(span / kGridSpacingDeg));
    if (npfi % 2 != 0) ++npfi;
    if (npfi < 2) npfi = 2;
    struct WedgeAngles {
        double start, end;
    };
    std::vector<WedgeAngles> wedges;
    // The loaded wedge is centred on ALFW; number the wedges from the one
    // whose start angle is the smallest in [0, 360).
    std::vector<double> starts;
    // Starts lie half a span before the load line and one pitch apart, then are wrapped and
    // sorted: load 270 deg with 2 grooves of 20 deg gives starts 190 and 10, so wedges 10 .. 170
    // and 190 .. 350, the second centred on 270.
    for (int k = 0; k < o.grooves; ++k) starts.push_back(wrap360(alfw - 0.5 * span + k * pitch));
    std::sort(starts.begin(), starts.end());
    // The end, start + span, is not wrapped: one 20 deg groove with the load at 0 gives one wedge
    // from 190 to 530 deg.
    for (double s : starts) wedges.push_back({s, s + span});

    const double attitude = 40.0;  // start guess of the angle from the load line to the journal centre
    // With the load at 270 deg the search starts at GAM = 310 deg and EPS 0.5.
    const double gam = wrap360(alfw + attitude);
    const double grooveLength = 0.8 * o.length;  // axial length of the grooves [m]
    const double limitFilm = 0.01 * o.clearance;  // HGRW [m]

    std::vector<std::string> l;
    const auto add = [&l](std::string s) { l.push_back(std::move(s)); };
    // 10 heading lines before record A (free text, at most 80 characters).
    add("Plain bearing, " + std::to_string(o.grooves) + " axial groove(s) of " + num(o.grooveAngle) +
        " deg, load between grooves");
    add("Angles [deg] from the x axis, positive in the direction of rotation;");
    add("with y up, 0 = right, 90 = up, 270 = down; the shaft turns from x to y.");
    add("Record A: WZ load [N] (0 = film force at EPS, GAM, no equilibrium search),");
    add(" ALFW direction of the load [deg], EPS start eccentricity ratio [-],");
    add(" GAM start angle of the journal centre [deg] (absolute, not from the load),");
    add(" TEMP oil temperature [C] (used when ILEP <> 0), ETA viscosity [Pa s],");
    add(" ILEP 0 = use ETA; 2 or any other = ETA from TEMP by a built-in oil law");
    add("See docs/data-set.md for every item, its range and typical values.");
    add("   WZ[N]  ALFW[DEG]  EPS[-]  GAM[DEG]  TEMP[C]  ETA[PA*S]  ILEP");
    add(num(o.load) + " " + num(alfw) + " 0.5 " + num(gam) + " 50 " + num(o.viscosity) + " 0");
    add("B: OBR speed [rpm], D journal diameter [m], L length [m], BR axial groove");
    add("   length [m], CR radial clearance [m], LKL number of wedges (1..4)");
    // BR is 0.8 L in six significant digits; LKL is the groove count.
    add(num(o.speed) + " " + num(o.diameter) + " " + num(o.length) + " " + rounded(grooveLength) + " " +
        num(o.clearance) + " " + std::to_string(o.grooves));
    add("C: FIPW FIKW start and end angle of each wedge [deg], in the direction of");
    add("   rotation; the gaps between wedges are the grooves (end may pass 360)");
    std::string c, d, e;
    for (const auto& w : wedges) {
        // Each value is followed by a blank; the pop_back calls below remove the last one, and at
        // least one groove keeps the strings non-empty.
        c += num(w.start) + " " + num(w.end) + " ";
        d += "0 0 ";
        e += std::to_string(npfi) + " ";
    }
    c.pop_back();
    d.pop_back();
    e.pop_back();
    add(c);
    add("D: XSW YSW displacement of each wedge's bore centre from the bush centre");
    add("   [clearances CR]; 0 0 for a plain cylindrical bore");
    add(d);
    add("E: NPFI circumferential grid intervals of each wedge (even; 2.5 deg a step");
    add("   gives about 1 % in the coefficients)");
    add(e);
    add("F: NPZ axial intervals of the half bush (even), TOL solver tolerance, IMAX");
    add("   sweep limit, DOKW load tolerance, ISOM step limit, DXY0 step [CR], IDRUK");
    // Record F for grooves: NPZ 16, TOL 1e-5, IMAX 5000, DOKW 0.001, ISOM 500, DXY0 0.05 and IDRUK
    // 0.
    add(std::to_string(kAxialIntervals) + " 1e-05 5000 0.001 500 0.05 0");
    add("G: PZW supply pressure [Pa], RO density [kg/m3], KPAR groove inlet loss");
    add("   coefficient [-], HGRW limit film thickness [m]");
    // The supply pressure is 100000 Pa, the density 870, KPAR 1, and HGRW one percent of the
    // clearance.
    add("100000 870 1 " + rounded(limitFilm));
    add("H: rotor and excitation. RA one-directional harmonic load / static load,");
    add("   RB rotating load / static load, KOM and KLA load frequency / shaft speed,");
    add("   FIO direction of the one-directional load [deg], RG rotor mass / (load/g),");
    add("   MI shaft deflection under the load / CR (0 = rigid rotor)");
    add("   RA   RB   KOM   KLA   FIO[DEG]   RG   MI");
    add("0 0.1 1 1 0 1 0");

    std::string text;
    // Every line ends with a newline, the last one included.
    for (const auto& s : l) text += s + '\n';

    // The written text must read back as a data set the program accepts.
    const input::ReadResult back = input::DANE(text, "new data set");
    input::validate(back.data, "new data set");
    return text;
}

// Binds each option to a field of o; capture_default_str shows a field's value before parsing as
// its default in the help.
CLI::App* addNewCommand(CLI::App& app, NewOptions& o) {
    CLI::App* cmd = app.add_subcommand(
        "new", "Write a complete data set DAN/NAME.DAN for a plain bearing with axial grooves");
    cmd->footer(
        "The grooves are equally spaced with the load line through the middle of a wedge. The heading\n"
        "lines of the data set explain every item and its unit. DAN/AANAZWA is written naming the data\n"
        "set when there is none. An existing data set is never overwritten (exit status 2). A name\n"
        "shorter than eight characters is filled up with blanks in the file name, as the other\n"
        "commands look for it.\n");
    // The name is the only required argument; every bearing value falls back to what o already
    // holds.
    cmd->add_option("name", o.name, "Data-set name (at most eight characters)")->required()->type_name("NAME");
    addDirectoryOption(*cmd, o.directory, "Working directory (DAN/ and WYN/ are created in it)");
    cmd->add_option("--diameter", o.diameter, "Journal diameter D [m]")->capture_default_str()->type_name("M");
    cmd->add_option("--length", o.length, "Bearing length L [m]")->capture_default_str()->type_name("M");
    cmd->add_option("--clearance", o.clearance, "Radial clearance CR [m]")->capture_default_str()->type_name("M");
    cmd->add_option("--speed", o.speed, "Speed OBR [rpm]")->capture_default_str()->type_name("RPM");
    cmd->add_option("--load", o.load, "Load WZ [N] (0: film force at the start position, no equilibrium search)")
        ->capture_default_str()
        ->type_name("N");
    cmd->add_option("--load-angle", o.loadAngle,
                    "Direction of the load ALFW [deg] from the x axis in the direction of rotation "
                    "(270 = downwards with 90 up)")
        ->capture_default_str()
        ->type_name("DEG");
    cmd->add_option("--viscosity", o.viscosity, "Dynamic viscosity ETA [Pa s]")->capture_default_str()->type_name("PAS");
    cmd->add_option("--grooves", o.grooves, "Number of equally spaced axial grooves = wedges (1..4)")
        ->capture_default_str()
        ->type_name("N");
    cmd->add_option("--groove-angle", o.grooveAngle, "Angular width of each groove [deg]")
        ->capture_default_str()
        ->type_name("DEG");
    // The flags only set their bools; newDataSetText chooses the bearing kind and checks the pad
    // flags.
    cmd->add_flag("--tilting-pad", o.tiltingPad,
                  "A tilting-pad bearing instead of grooves: --clearance is then the assembled clearance");
    cmd->add_option("--pads", o.pads, "Tilting pads: number of pads (1..12)")->capture_default_str()->type_name("N");
    cmd->add_option("--arc", o.padArc, "Tilting pads: arc of each pad [deg]")->capture_default_str()->type_name("DEG");
    cmd->add_option("--pivot-offset", o.pivotOffset,
                    "Tilting pads: pivot position as a fraction of the arc from the leading edge (0.5 centre)")
        ->capture_default_str()
        ->type_name("F");
    cmd->add_option("--preload", o.preload, "Tilting pads: preload m = 1 - c_b/c_p")
        ->capture_default_str()
        ->type_name("M");
    cmd->add_option("--pivot-stiffness", o.pivotStiffness,
                    "Tilting pads: radial stiffness of every pivot [N/m] (0 = rigid, the default)")
        ->capture_default_str()
        ->type_name("N_PER_M");
    cmd->add_flag("--load-on-pad", o.loadOnPad, "Tilting pads: a pivot on the load line");
    cmd->add_flag("--load-between-pads", o.loadBetweenPads,
                  "Tilting pads: the load line midway between two pivots (the default)");
    return cmd;
}

int newCommand(const NewOptions& o, const analysis::ExecutionContext& context, std::ostream& out, std::ostream& err) {
    const fs::path dir = o.directory;
    std::string name8;
    std::string text;
    setup::Located found;
    std::vector<std::string> warnings;
    // Every step that can refuse the input runs in this lambda under accepted, which reports a
    // failure on err with the prefix; the text is parsed again here to collect the warnings of
    // setup::acceptValues.
    const auto read = [&] {
        name8 = input::paddedName(o.name);
        found = setup::locate(dir, name8);
        text = newDataSetText(o);
        warnings = setup::acceptValues(input::DANE(text, "new data set").data, "new data set", context);
    };
    // Nothing is created on disk before the options are accepted.
    if (!accepted(err, read, "talwen new: ")) return kExitInputError;
    const fs::path dan = dir / "DAN";
    const fs::path file = dan / (name8 + ".DAN");
    const fs::path control = dan / "AANAZWA";
    const std::string shown = "DAN/" + name8 + ".DAN";
    std::error_code ec;
    // Both the file this command writes and the file setup::locate found for the name are checked.
    // is_symlink also catches a link whose target is missing, which exists reports as absent; with
    // the error_code overloads an error counts as not present.
    for (const fs::path& f : {file, found.file}) {
        if (fs::exists(f, ec) || fs::is_symlink(f, ec)) {
            err << "talwen new: " << (f == file ? shown : found.label) << " exists; new never overwrites a data set\n";
            return kExitInputError;
        }
    }
    // Warnings are printed only after the existence check has passed.
    setup::printWarnings(err, shown, warnings);
    fs::create_directories(dan, ec);
    // WYN/ is created only when DAN/ succeeded, so ec holds the first failure.
    if (!ec) fs::create_directories(dir / "WYN", ec);
    if (ec) {
        err << "talwen new: cannot create DAN/ and WYN/ in " << dir.string() << ": " << ec.message() << '\n';
        return kExitInputError;
    }
    {
        // "x": fail when the file appeared since the check above.
        std::FILE* f = platform::openFile(file, "wbx");
        if (!f) {
            err << "talwen new: cannot create " << shown << '\n';
            return kExitInputError;
        }
        // A short write and a failed close are both reported, and the handle is closed before
        // either result is judged.
        const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (std::fclose(f) != 0 || !ok) {
            err << "talwen new: cannot write " << shown << '\n';
            return kExitInputError;
        }
    }
    out << "wrote " << shown << '\n';
    // An existing control file is left as it is; an error from exists counts as no file, so the
    // stream then tries to create one.
    if (!fs::exists(control, ec)) {
        std::ofstream c(control, std::ios::binary);
        c << "TALWEN control file\n"
             "Lines 1 to 9 are skipped.\n"
             "The first eight characters of line 10 name the data set DAN/<name>.DAN\n"
             "(a shorter name is filled up with blanks).\n"
             "\n\n\n\n\n"
          << name8 << '\n';
        // When this fails, the data set written above stays in place and the exit status is
        // kExitInputError.
        if (!c) {
            err << "talwen new: cannot write DAN/AANAZWA\n";
            return kExitInputError;
        }
        out << "wrote DAN/AANAZWA naming " << o.name << '\n';
    }
    return kExitCompleted;
}

}  // namespace talwen::frontend
