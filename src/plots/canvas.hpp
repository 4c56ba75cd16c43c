// One SVG picture drawn with PLplot, and the few drawing helpers the pictures
// share. PLplot keeps its streams in process-wide state, so a Canvas holds a
// lock for its whole life: pictures are drawn one at a time, whatever thread
// asks for them.
#pragma once

#include "plots/labels.hpp"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace talwen::plots {

// Colours of the palette every picture uses (PLplot colour map 0).
enum Pen : int {
    kBackground = 0,
    kBlack = 1,
    kBlue = 2,
    kRed = 3,
    kGreen = 4,
    kOrange = 5,
    kPurple = 6,
    kGrey = 7,
    kLightGrey = 8,
    kWhite = 9,
    kDarkRed = 10,
    kBrown = 11,
    kPink = 12,
    kTeal = 13,
    kYellow = 14,
    kDarkBlue = 15,
    kPaleGreen = 16,
    kOlive = 17,
    kLightBlue = 18,
    kDarkGreen = 19,
    kMagenta = 20,
    kSand = 21,
    kSlate = 22,
};

// Line styles (PLplot pllsty).
enum Style : int { kSolid = 1, kDotted = 2, kDashed = 3 };


// A value range for an axis: the data range widened by 5 % on each side (not
// below 0 when the data are not negative), a unit range around a single value,
// [0, 1] when there is no finite value.
struct Span {
    double lo = 0, hi = 1;
};
Span span(const std::vector<double>& values, bool fromZero = false);

struct LegendEntry {
    enum class Kind { Line, Box, Marker };
    std::string text;
    int pen = kBlack;
    Kind kind = Kind::Line;
    int style = kSolid;
    double width = 2.0;
};

class Canvas {
public:
    // Starts a picture of width x height points, drawn into memory. Holds
    // the drawing lock until destroyed. Text scales given to the members
    // below are relative to `textScale`.
    Canvas(int width, int height, double textScale = 0.8);
    ~Canvas();
    // Ends the picture and returns the SVG document; nothing can be drawn
    // after it.
    std::string finish();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Viewport in normalised page coordinates and its world window.
    void frame(double x0, double x1, double y0, double y1);
    void frameSquare(double x0, double x1, double y0, double y1);
    void window(double x0, double x1, double y0, double y1);

    void pen(int colour);
    void line(const std::vector<double>& x, const std::vector<double>& y, int colour,
              double width = 2.0, int style = kSolid);
    void segment(double x0, double y0, double x1, double y1, int colour, double width = 1.5,
                 int style = kSolid);
    // A filled polygon.
    void fill(const std::vector<double>& x, const std::vector<double>& y, int colour);
    // Round markers at the points (a glyph, so that they stay round on any
    // axis scale).
    void markers(const std::vector<double>& x, const std::vector<double>& y, int colour,
                 double scale = 1.0);
    // An arrow from (x0, y0) to (x1, y1) with a filled head of length `head`
    // (world units; meant for windows of equal scales).
    void arrow(double x0, double y0, double x1, double y1, int colour, double width,
               double head);
    // Text at a world point; `just` 0 = left, 0.5 = centre, 1 = right.
    void text(double x, double y, double just, std::string_view s, int colour = kBlack,
              double scale = 1.0);
    // Text beside the viewport (PLplot plmtex: side "t", "b", "l", "r",
    // "lv", "rv"...).
    void edgeText(const char* side, double disp, double pos, double just, std::string_view s,
                  int colour = kBlack, double scale = 1.0);
    void box(const char* xopt, const char* yopt, int colour = kBlack);
    // Axis labels and a title, as PLplot pllab.
    void labels(std::string_view x, std::string_view y, std::string_view title);
    // A legend whose lower left corner lies at (x, y) of the page (0 .. 1),
    // its entries in rows of `columns`. No frame: PLplot estimates the width
    // of SVG text generously, and a frame would show the empty room.
    void legend(const std::vector<LegendEntry>& entries, double x, double y, int columns,
                double textScale = 0.9);
    // PLplot's text scale for a scale relative to this canvas.
    void textScale(double scale);

private:
    void end();

    std::unique_lock<std::mutex> lock_;
    double scale_;
    // The memory stream PLplot writes into (it closes the stream itself when
    // the picture ends), and the text it fills.
    char* text_ = nullptr;
    std::size_t size_ = 0;
    bool open_ = false;
};

}  // namespace talwen::plots
