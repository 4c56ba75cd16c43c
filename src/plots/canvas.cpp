/*
 * Renders one SVG picture through PLplot into an in-memory stream. The constructor takes the
 * process-wide drawing lock and opens a memory stream. It then makes a new PLplot stream on it and
 * sets the page, both colour maps and the default text and line settings. The drawing members wrap
 * PLplot calls and reset the width, style or text scale afterwards, so each call starts from the
 * defaults. finish ends the stream and copies its text out; the destructor ends it if still open
 * and frees the buffer.
 */
#include "plots/canvas.hpp"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace talwen::plots {

namespace {

// PLplot's current stream, its colour maps and its text settings are shared
// by the whole process: one lock serialises every picture.
std::mutex& drawingLock() {
    // A function-local static is built once, on first use, so every Canvas shares this one mutex.
    static std::mutex lock;
    return lock;
}

// Channels are 0 to 255, as plscol0 takes them.
struct Rgb {
    int r, g, b;
};

// Colour map 0, indexed by Pen.
constexpr Rgb kPalette[] = {
    {255, 255, 255},  // background
    {0, 0, 0},        // black
    {31, 100, 180},   // blue
    {200, 30, 30},    // red
    {30, 140, 50},    // green
    {235, 120, 10},   // orange
    {130, 80, 170},   // purple
    {110, 110, 110},  // grey
    {215, 215, 215},  // light grey
    {255, 255, 255},  // white
    {120, 20, 30},    // dark red
    {140, 90, 40},    // brown
    {230, 120, 170},  // pink
    {20, 150, 150},   // teal
    {230, 200, 30},   // yellow
    {30, 40, 120},    // dark blue
    {120, 200, 120},  // pale green
    {128, 128, 0},    // olive
    {120, 170, 230},  // light blue
    {20, 90, 40},     // dark green
    {170, 40, 150},   // magenta
    {210, 180, 120},  // sand
    {90, 110, 130},   // slate
};

// Colour map 1 (the colour scale of the pressure maps): dark violet through
// blue and green to yellow, light for high values and readable in grey.
void setColourScale() {
    // Control points sit at equal steps along the scale, and each channel is interpolated between
    // them.
    const PLFLT pos[] = {0.0, 0.25, 0.5, 0.75, 1.0};
    const PLFLT r[] = {68 / 255.0, 59 / 255.0, 33 / 255.0, 94 / 255.0, 253 / 255.0};
    const PLFLT g[] = {1 / 255.0, 82 / 255.0, 145 / 255.0, 201 / 255.0, 231 / 255.0};
    const PLFLT b[] = {84 / 255.0, 139 / 255.0, 140 / 255.0, 98 / 255.0, 37 / 255.0};
    plscmap1n(256);
    // With its first argument 1, plscmap1l reads the control points as RGB rather than HLS, over
    // the 256 entries set just before.
    plscmap1l(1, 5, pos, r, g, b, nullptr);
}

}  // namespace

Span span(const std::vector<double>& values, bool fromZero) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (double v : values) {
        // NaN and infinite values are skipped.
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // With no finite value, lo is still +inf and hi -inf.
    if (lo > hi) return {0.0, 1.0};
    if (fromZero && lo > 0) lo = 0;
    // A single value 3 gives [2.7, 3.3], and a single 0 gives [-1, 1].
    if (hi == lo) {
        const double d = lo == 0 ? 1.0 : 0.1 * std::fabs(lo);
        return {lo - d, hi + d};
    }
    // Data 10..20 gives a pad of 0.5 and [9.5, 20.5]; data 0..20 gives [-1, 21], and the next line
    // lifts that to [0, 21].
    const double pad = 0.05 * (hi - lo);
    Span s{lo - pad, hi + pad};
    if (lo >= 0 && s.lo < 0) s.lo = 0;
    return s;
}

// lock_ is the first member, so it is initialised first and the mutex is held before any PLplot
// call.
Canvas::Canvas(int width, int height, double textScale) : lock_(drawingLock()), scale_(textScale) {
    // open_memstream updates text_ and size_ whenever the stream is flushed or closed.
    std::FILE* stream = open_memstream(&text_, &size_);
    if (stream == nullptr) throw std::runtime_error("no memory for a picture");
    PLINT plStream = 0;
    // A new PLplot stream is made current, so the settings below do not touch another picture's
    // stream.
    plmkstrm(&plStream);
    plsdev("svg");
    plsfile(stream);  // PLplot closes it when the picture ends
    open_ = true;
    // Zero resolution and zero offsets; width and height are the page lengths.
    plspage(0, 0, width, height, 0, 0);
    // Colour map 0 gets exactly one entry per palette row, so each Pen value indexes its colour.
    plscmap0n(static_cast<PLINT>(std::size(kPalette)));
    for (int i = 0; i < static_cast<int>(std::size(kPalette)); ++i)
        plscol0(i, kPalette[i].r, kPalette[i].g, kPalette[i].b);
    setColourScale();
    // plinit comes after the device, file, page and colour settings, which take effect when the
    // stream starts.
    plinit();
    pladv(0);
    plschr(0.0, scale_);
    plwidth(1.0);
    plcol0(kBlack);
    // tick labels up to 99999 written out, not as a multiple of 10⁴
    plsxax(5, 0);
    plsyax(5, 0);
}

void Canvas::end() {
    // open_ keeps plend1 from running twice when finish is followed by the destructor.
    if (!open_) return;
    open_ = false;
    plend1();
}

Canvas::~Canvas() {
    end();
    std::free(text_);
}

std::string Canvas::finish() {
    end();
    // text_ and size_ are final only once plend1 has closed the stream; a null buffer yields an
    // empty string.
    return std::string(text_ != nullptr ? text_ : "", size_);
}

// Scales multiply: scale 0.9 on a canvas of 0.8 sets PLplot's character scale to 0.72.
void Canvas::textScale(double scale) { plschr(0.0, scale * scale_); }

void Canvas::frame(double x0, double x1, double y0, double y1) { plvpor(x0, x1, y0, y1); }

void Canvas::frameSquare(double x0, double x1, double y0, double y1) {
    plvpas(x0, x1, y0, y1, 1.0);
}

void Canvas::window(double x0, double x1, double y0, double y1) { plwind(x0, x1, y0, y1); }

void Canvas::pen(int colour) { plcol0(colour); }

void Canvas::line(const std::vector<double>& x, const std::vector<double>& y, int colour,
                  double width, int style) {
    const auto n = static_cast<PLINT>(std::min(x.size(), y.size()));
    // Fewer than two points draw nothing, and extra entries of the longer vector are ignored.
    if (n < 2) return;
    plcol0(colour);
    plwidth(width);
    pllsty(style);
    plline(n, x.data(), y.data());
    // Style and width go back to solid and 1, so later PLplot calls are unaffected.
    pllsty(kSolid);
    plwidth(1.0);
}

void Canvas::segment(double x0, double y0, double x1, double y1, int colour, double width,
                     int style) {
    line({x0, x1}, {y0, y1}, colour, width, style);
}

void Canvas::fill(const std::vector<double>& x, const std::vector<double>& y, int colour) {
    const auto n = static_cast<PLINT>(std::min(x.size(), y.size()));
    // A polygon needs at least three points.
    if (n < 3) return;
    plcol0(colour);
    plfill(n, x.data(), y.data());
}

void Canvas::markers(const std::vector<double>& x, const std::vector<double>& y, int colour,
                     double scale) {
    const auto n = static_cast<PLINT>(std::min(x.size(), y.size()));
    if (n < 1) return;
    plcol0(colour);
    // The marker is a text glyph, so the text scale sets its size and is restored after.
    textScale(scale);
    plstring(n, x.data(), y.data(), "•");
    textScale(1.0);
}

void Canvas::arrow(double x0, double y0, double x1, double y1, int colour, double width,
                   double head) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double len = std::hypot(dx, dy);
    // Coincident ends would divide by zero below, so nothing is drawn.
    if (len == 0) return;
    const double ux = dx / len, uy = dy / len;
    // The head is at most half the arrow's length, so the shaft never runs backwards past the
    // start.
    const double h = std::min(head, 0.5 * len);
    const double bx = x1 - h * ux, by = y1 - h * uy;  // base of the head
    segment(x0, y0, bx, by, colour, width);
    // A triangle with its tip at (x1, y1) and a base 0.8·h wide, perpendicular to the shaft at
    // (bx, by).
    fill({x1, bx - 0.4 * h * uy, bx + 0.4 * h * uy}, {y1, by + 0.4 * h * ux, by - 0.4 * h * ux},
         colour);
}

void Canvas::text(double x, double y, double just, std::string_view s, int colour, double scale) {
    plcol0(colour);
    textScale(scale);
    // Direction (1, 0) keeps the text horizontal.
    plptex(x, y, 1.0, 0.0, just, std::string(s).c_str());
    textScale(1.0);
}

void Canvas::edgeText(const char* side, double disp, double pos, double just, std::string_view s,
                      int colour, double scale) {
    plcol0(colour);
    textScale(scale);
    plmtex(side, disp, pos, just, std::string(s).c_str());
    textScale(1.0);
}

void Canvas::box(const char* xopt, const char* yopt, int colour) {
    plcol0(colour);
    plwidth(1.0);
    // A zero tick interval and zero subticks let PLplot choose them.
    plbox(xopt, 0.0, 0, yopt, 0.0, 0);
}

void Canvas::labels(std::string_view x, std::string_view y, std::string_view title) {
    plcol0(kBlack);
    pllab(std::string(x).c_str(), std::string(y).c_str(), std::string(title).c_str());
}

void Canvas::legend(const std::vector<LegendEntry>& entries, double x, double y, int columns,
                    double textScale) {
    const auto n = static_cast<PLINT>(entries.size());
    // An empty list draws no legend.
    if (n == 0) return;
    std::vector<PLINT> opts, textColours, boxColours, boxPatterns, lineColours, lineStyles,
        symbolColours, symbolNumbers;
    std::vector<PLFLT> boxScales, boxWidths, lineWidths, symbolScales;
    std::vector<const char*> texts, symbols;
    for (const LegendEntry& e : entries) {
        switch (e.kind) {
            case LegendEntry::Kind::Line: opts.push_back(PL_LEGEND_LINE); break;
            case LegendEntry::Kind::Box: opts.push_back(PL_LEGEND_COLOR_BOX); break;
            case LegendEntry::Kind::Marker: opts.push_back(PL_LEGEND_SYMBOL); break;
        }
        // Every entry fills every array PLplot reads, whatever its kind; pllegend uses only the
        // arrays that match each entry's option.
        texts.push_back(e.text.c_str());
        textColours.push_back(kBlack);
        boxColours.push_back(e.pen);
        boxPatterns.push_back(0);
        boxScales.push_back(0.8);
        boxWidths.push_back(1.0);
        lineColours.push_back(e.pen);
        lineStyles.push_back(e.style);
        lineWidths.push_back(e.width);
        symbolColours.push_back(e.pen);
        symbolScales.push_back(1.2);
        symbolNumbers.push_back(1);
        symbols.push_back("•");
    }
    // Columns are clamped to 1..n; 5 entries in 2 columns give (5 + 1) / 2 = 3 rows.
    const PLINT cols = std::max(1, std::min(columns, static_cast<int>(n)));
    const PLINT rows = (n + cols - 1) / cols;
    PLFLT width = 0, height = 0;
    // The legend's text scale multiplies the current character height, so the canvas's base scale
    // is set first.
    this->textScale(1.0);
    // Only row-major order is set in opt, so neither a background nor a bounding box is drawn.
    pllegend(&width, &height, PL_LEGEND_ROW_MAJOR,
             PL_POSITION_LEFT | PL_POSITION_BOTTOM | PL_POSITION_INSIDE | PL_POSITION_SUBPAGE, x, y,
             0.05, kWhite, kGrey, kSolid, rows, cols, n, opts.data(), 0.8, textScale, 2.2, 0.0,
             textColours.data(), texts.data(), boxColours.data(), boxPatterns.data(),
             boxScales.data(), boxWidths.data(), lineColours.data(), lineStyles.data(),
             lineWidths.data(), symbolColours.data(), symbolScales.data(), symbolNumbers.data(),
             symbols.data());
    // Line width and style go back to the defaults after pllegend draws its line samples.
    plwidth(1.0);
    pllsty(kSolid);
}

}  // namespace talwen::plots
