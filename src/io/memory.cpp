#include "io/memory.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "coefficients/coefficients.hpp"
#include "io/text.hpp"
#include "model/bearing_type.hpp"

namespace talwen::input {

namespace {

// Values of the grid arrays of a calculation: the work arrays, and the
// results that keep the pressure field; lines as the grid layout counts
// them, in double: no overflow whatever the data set says.
struct GridValues {
    double work = 0, results = 0;
    double totalLines = 0, mostLines = 0, axialLines = 0;
};

GridValues gridValues(const DataSet& ds) {
    GridValues v;
    for (int k = 1; k <= ds.LKL && k <= kMaxWedges; ++k) {
        const double lines = static_cast<double>(ds.NPFI[static_cast<std::size_t>(k)]) + 1.0;
        v.totalLines += lines;
        v.mostLines = std::max(v.mostLines, lines);
    }
    v.axialLines = static_cast<double>(ds.NPZ) + 1.0;
    // six vectors over all lines, a line's and an axial line's scratch, the
    // pressure field and a wedge's pressure gradients
    v.work = 6.0 * v.totalLines + v.mostLines + v.axialLines + v.totalLines * v.axialLines +
             v.mostLines * v.axialLines;
    // the pressure field, the film and the angle of every line, the axial
    // positions
    v.results = 2.0 * v.totalLines + v.axialLines + v.totalLines * v.axialLines;
    return v;
}

}  // namespace

double gridBytes(const DataSet& ds) {
    const GridValues v = gridValues(ds);
    return (v.work + v.results) * static_cast<double>(sizeof(double));
}

std::string bytesText(double bytes) {
    static constexpr const char* kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    std::size_t unit = 0;
    while (bytes >= 1024.0 && unit + 1 < std::size(kUnits)) {
        bytes /= 1024.0;
        ++unit;
    }
    char text[64];
    if (unit == 0 || bytes >= 100.0 || bytes == std::floor(bytes)) {
        std::snprintf(text, sizeof text, "%.0f %s", bytes, kUnits[unit]);
    } else {
        std::snprintf(text, sizeof text, "%.1f %s", bytes, kUnits[unit]);
    }
    return text;
}

namespace {

// The solutions a film-force evaluation makes at once: a static one per
// wedge, then one per wedge and motion of the journal.
constexpr int kMotions = coefficients::kMotions;

struct WedgeGrid {
    int rows = 0, lines = 0;  // interior rows and lines of its solves
};

std::vector<WedgeGrid> wedgeGrids(const DataSet& ds) {
    std::vector<WedgeGrid> grids;
    for (int k = 1; k <= ds.LKL && k <= kMaxWedges; ++k) {
        grids.push_back(WedgeGrid{ds.NPFI[static_cast<std::size_t>(k)] - 1, ds.NPZ});
    }
    return grids;
}

// The most the bands of the crews of one round of `tasks` solutions on
// `threads` threads hold at once: the spare threads join the wedges as the
// calculation gives them out, one at a time to the wedge with the most nodes
// per thread that can take one more.
double crewBytes(const std::vector<WedgeGrid>& grids, int perWedge, unsigned threads, pressure::relaxation::SolveKind kind,
                 std::optional<pressure::relaxation::Path> path) {
    namespace relaxation = pressure::relaxation;
    const std::size_t tasks = grids.size() * static_cast<std::size_t>(perWedge);
    if (grids.empty() || threads <= tasks) return 0;
    std::vector<int> size(tasks, 1), most(tasks);
    std::vector<double> weight(tasks);
    for (std::size_t t = 0; t < tasks; ++t) {
        const WedgeGrid& g = grids[t / static_cast<std::size_t>(perWedge)];
        most[t] = relaxation::crewLimit(g.rows, g.lines, path);
        weight[t] = static_cast<double>(g.rows) * g.lines;
    }
    for (std::size_t spare = threads - tasks; spare > 0; --spare) {
        std::size_t best = tasks;
        for (std::size_t t = 0; t < tasks; ++t) {
            if (size[t] >= most[t]) continue;
            if (best == tasks || weight[t] / size[t] > weight[best] / size[best]) best = t;
        }
        if (best == tasks) break;
        ++size[best];
    }
    double bytes = 0;
    for (std::size_t t = 0; t < tasks; ++t) {
        if (size[t] < 2) continue;
        const WedgeGrid& g = grids[t / static_cast<std::size_t>(perWedge)];
        const relaxation::SolveMemory m = relaxation::solveMemory(g.rows, g.lines, size[t], path);
        bytes += static_cast<double>(kind == relaxation::SolveKind::Static ? m.staticBands : m.bands);
    }
    return bytes;
}

}  // namespace

namespace {

// A tilting-pad bearing: each pad a wedge of its own, its arrays kept for
// the results; the pads solved side by side on a thread each.
double tiltingPadBytes(const DataSet& ds, unsigned threads, std::optional<pressure::relaxation::Path> path) {
    namespace relaxation = pressure::relaxation;
    double kept = 0, dearest = 0;
    for (int k = 1; k <= ds.NPAD && k <= kMaxPads; ++k) {
        DataSet pad = ds;
        pad.NPAD = 0;
        pad.LKL = 1;
        pad.NPFI = {};
        pad.NPFI[1] = ds.NPFIP[static_cast<std::size_t>(k)];
        const GridValues v = gridValues(pad);
        kept += (v.work + v.results) * sizeof(double);
        // a solving thread's layout and scratch arrays
        dearest = std::max(dearest, static_cast<double>(relaxation::solveMemory(pad.NPFI[1] - 1, pad.NPZ, 1, path).scratch) +
                                        (2.0 * v.mostLines * v.axialLines + v.mostLines) * sizeof(double));
    }
    const unsigned side = std::clamp(threads, 1u, static_cast<unsigned>(std::clamp(ds.NPAD, 1, kMaxPads)));
    return kept + side * dearest;
}

double fixedBoreBytes(const DataSet& ds, unsigned threads, std::optional<pressure::relaxation::Path> path) {
    namespace relaxation = pressure::relaxation;
    const std::vector<WedgeGrid> grids = wedgeGrids(ds);
    const GridValues v = gridValues(ds);
    const double value = sizeof(double);
    // a thread keeps the relaxation layout of the largest wedge it solved
    double layout = 0;
    for (const WedgeGrid& g : grids) {
        layout = std::max(layout, static_cast<double>(relaxation::solveMemory(g.rows, g.lines, 1, path).scratch));
    }
    // no more threads than solutions at once
    const auto useful = static_cast<unsigned>(std::max<std::size_t>(grids.size(), 1) * kMotions);
    const unsigned t = std::clamp(threads, 1u, useful);
    // While the wedges are solved: each thread's perturbation field, free
    // term and line; with threads side by side a pressure field of each
    // wedge's own, and the bands of the crews of the dearer round. The
    // results come once those are given back.
    double solving = t * (2.0 * v.mostLines * v.axialLines + v.mostLines) * value;
    if (t > 1) {
        solving += static_cast<double>(grids.size()) * v.totalLines * v.axialLines * value;
        solving += std::max(crewBytes(grids, 1, t, relaxation::SolveKind::Static, path),
                            crewBytes(grids, kMotions, t, relaxation::SolveKind::Perturbation, path));
    }
    return v.work * value + t * layout + std::max(solving, v.results * value);
}

// The memory each bearing type needs.
constexpr ByBearingType<double (*)(const DataSet&, unsigned, std::optional<pressure::relaxation::Path>)>
    kCalculationBytes{{fixedBoreBytes, tiltingPadBytes}};

}  // namespace

double calculationBytes(const DataSet& ds, unsigned threads, std::optional<pressure::relaxation::Path> path) {
    return kCalculationBytes[ds](ds, threads, path);
}

void checkMemory(const DataSet& ds, std::uint64_t limitBytes, std::string_view label, unsigned concurrent,
                 unsigned threads, std::optional<pressure::relaxation::Path> path) {
    const unsigned together = concurrent == 0 ? 1 : concurrent;
    const unsigned all = std::max(threads, together);
    // `together` calculations share `all` threads, one each at first; the
    // rest go to the calculations still running: the dearer of giving them
    // all to one and spreading them evenly
    const double one = calculationBytes(ds, 1, path);
    const double allToOne = one * (together - 1) + calculationBytes(ds, all - together + 1, path);
    const unsigned each = all / together, more = all % together;
    const double spread = calculationBytes(ds, each + 1, path) * more + calculationBytes(ds, each, path) * (together - more);
    const double total = std::max(allToOne, spread);
    const double limit = static_cast<double>(limitBytes);
    if (!(total <= limit)) {
        std::string msg = std::string(label) + ": the grid (NPFI, NPZ) needs " + bytesText(together > 1 ? one : total);
        if (together > 1) {
            msg += " per calculation, " + bytesText(total) + " for " + std::to_string(together) + " at once";
        }
        msg += " on " + std::to_string(all) + (all == 1 ? " thread" : " threads") + ", more than the memory limit of " +
               bytesText(limit) + "; use a coarser grid or raise the limit (--memory-limit, TALWEN_MEMORY_LIMIT)";
        throw InputError(msg);
    }
}

std::uint64_t parseMemorySize(std::string_view text) {
    const auto refuse = [&](std::string_view why) -> std::uint64_t {
        throw InputError("memory size '" + printable(text) + "': " + std::string(why));
    };
    std::size_t digits = 0;
    while (digits < text.size() && ((text[digits] >= '0' && text[digits] <= '9') || text[digits] == '.')) ++digits;
    double number = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + digits, number, std::chars_format::fixed);
    if (digits == 0 || ec != std::errc() || ptr != text.data() + digits) {
        return refuse("expected a number with an optional unit K, M, G or T (e.g. 8G)");
    }
    std::string unit(text.substr(digits));
    for (char& c : unit) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    double factor = 1;
    if (!unit.empty() && unit != "B") {
        static constexpr std::string_view kLetters = "KMGT";
        const std::size_t power = kLetters.find(unit[0]);
        const std::string_view rest = std::string_view(unit).substr(1);
        if (power == std::string_view::npos || !(rest.empty() || rest == "B" || rest == "IB")) {
            return refuse("unknown unit '" + printable(text.substr(digits)) + "' (use K, M, G or T)");
        }
        factor = std::ldexp(1.0, 10 * static_cast<int>(power + 1));
    }
    const double bytes = std::floor(number * factor);
    if (!(bytes >= 1)) return refuse("must be at least 1 byte");
    if (!(bytes <= std::ldexp(1.0, 62))) return refuse("more than 4 EiB");
    return static_cast<std::uint64_t>(bytes);
}

}  // namespace talwen::input
