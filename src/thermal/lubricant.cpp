/*
 * Builds Lubricant values from three descriptions and evaluates their viscosity and density
 * against temperature, together with the viscosity-index arithmetic an ISO grade needs.
 * fromDataSet copies the data set's law. walther fits the two Walther constants through the 40 C
 * and 100 C points. isoGrade first finds nu100 by bisecting viscosityIndex, which takes L and H
 * from referenceViscosities, and then hands the pair to walther. Every factory checks its inputs
 * through require, which throws std::invalid_argument with the offending value written into the
 * message.
 */
#include "thermal/lubricant.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include "film/viscosity.hpp"

namespace talwen::thermal {

namespace {

// Offset from Celsius to kelvin; the Walther relation takes the absolute temperature.
constexpr double kKelvin = 273.15;

// Formats a number for messages and descriptions at the stream's default precision of six
// significant digits.
std::string text(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

void require(bool ok, const std::string& message) {
    if (!ok) throw std::invalid_argument(message);
}

// Values of the viscosity-index table (kinematic viscosity at 100 C, and the
// 40 C viscosities L of the VI 0 and H of the VI 100 reference oil) through
// which L and H are interpolated below 70 mm2/s: the table's first row, the
// values its worked examples read at 5.05 and 8.86 mm2/s, and the row at
// 70 mm2/s that the equations for larger viscosities continue.
struct Anchor {
    double Y;
    double value;
};
// L has no 5.05 anchor, so between 2 and 8.86 mm2/s it is one log-log segment; H has two segments
// there.
constexpr Anchor kAnchorsL[] = {{2.0, 7.994}, {8.86, 119.94}};
constexpr Anchor kAnchorsH[] = {{2.0, 6.394}, {5.05, 28.97}, {8.86, 69.48}};

// Used directly above 70 mm2/s. The interpolation also ends on their values at 70, so L and H are
// continuous across that point.
double largeL(double Y) { return 0.8353 * Y * Y + 14.67 * Y - 216.0; }
double largeH(double Y) { return 0.1684 * Y * Y + 11.85 * Y - 97.0; }

// Linear interpolation of log(value) over log(Y) through the anchors and the
// equation's value at 70 mm2/s.
template <std::size_t N>
double interpolate(const Anchor (&anchors)[N], double (*large)(double), double Y) {
    // a holds the N anchors followed by the point at 70 mm2/s. The search stops at the first
    // segment whose upper end is at or above Y, but never past the last segment.
    std::array<Anchor, N + 1> a{};
    std::copy(std::begin(anchors), std::end(anchors), a.begin());
    a[N] = {70.0, large(70.0)};
    std::size_t i = 0;
    while (i + 2 < a.size() && Y > a[i + 1].Y) ++i;
    // t is Y's position inside the segment on a log scale. Example for H at Y = 6: the search
    // passes 5.05 and stops below 8.86, giving t = ln(6/5.05)/ln(8.86/5.05) ≈ 0.307 and H ≈
    // 28.97·(69.48/28.97)^0.307 ≈ 37.9. At Y = 2, t = 0 and the first anchor comes back exactly.
    const double t = (std::log(Y) - std::log(a[i].Y)) / (std::log(a[i + 1].Y) - std::log(a[i].Y));
    return std::exp(std::log(a[i].value) + t * (std::log(a[i + 1].value) - std::log(a[i].value)));
}

// log10(log10(nu + 0.7)) of the Walther relation.
double waltherZ(double nu) { return std::log10(std::log10(nu + 0.7)); }

}  // namespace

// NaN and values below 2 fail the check. Above 70 the quadratics apply, and otherwise the log-log
// interpolation does.
ReferenceViscosities referenceViscosities(double Y) {
    require(std::isfinite(Y) && Y >= 2.0,
            "the viscosity index is defined for a viscosity at 100 C of at least 2 mm2/s (got " + text(Y) + ")");
    if (Y > 70.0) return {largeL(Y), largeH(Y)};
    return {interpolate(kAnchorsL, largeL, Y), interpolate(kAnchorsH, largeH, Y)};
}

// nu100 is checked inside referenceViscosities, so only nu40 is checked here.
double viscosityIndex(double nu40, double nu100) {
    require(std::isfinite(nu40) && nu40 > 0, "viscosity at 40 C must be a positive number (got " + text(nu40) + ")");
    const ReferenceViscosities ref = referenceViscosities(nu100);
    const double U = nu40;
    // For U >= H the index is linear: VI 0 at U = L and VI 100 at U = H, and negative for U > L.
    // Otherwise Y >= 2 makes log Y > 0 and H > U makes N > 0, so the logarithmic branch always
    // gives more than 100.
    if (U >= ref.H) return 100.0 * (ref.L - U) / (ref.L - ref.H);
    const double N = (std::log10(ref.H) - std::log10(U)) / std::log10(nu100);
    return 100.0 + (std::pow(10.0, N) - 1.0) / 0.00715;
}

// Bisection over [2, nu40). It relies on the index growing with nu100. nu40 > 2 keeps the interval
// non-empty.
double nu100FromViscosityIndex(double nu40, double vi) {
    require(std::isfinite(nu40) && nu40 > 2.0,
            "viscosity at 40 C must be above 2 mm2/s for a viscosity index (got " + text(nu40) + ")");
    require(std::isfinite(vi), "viscosity index must be a number");
    // VI grows with nu100 at a fixed nu40; nu100 = nu40 would be a flat curve.
    double lo = 2.0, hi = nu40;
    // The two checks bracket the target. vi must be at least the index at the lowest nu100 and
    // below the index just under nu40, or no root lies in the interval.
    const double viLo = viscosityIndex(nu40, lo);
    require(vi >= viLo, "no viscosity at 100 C of at least 2 mm2/s gives VI " + text(vi) + " with " + text(nu40) +
                            " mm2/s at 40 C (the lowest is VI " + text(std::ceil(viLo)) + ")");
    require(vi < viscosityIndex(nu40, hi * (1.0 - 1e-12)),
            "VI " + text(vi) + " is too high for " + text(nu40) + " mm2/s at 40 C");
    // Each halving keeps the root between lo and hi. It stops after 200 halvings or once the width
    // is below 1e-12 of hi, and returns the midpoint.
    for (int i = 0; i < 200 && hi - lo > 1e-12 * hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        (viscosityIndex(nu40, mid) < vi ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// Spaces are removed and letters upper-cased, then an optional "ISO" and then an optional "VG"
// prefix are stripped. Example: "iso vg 46" becomes "ISOVG46", then "VG46", then "46", then 46.
int parseIsoGrade(std::string_view input) {
    std::string s;
    for (char c : input) {
        if (c != ' ') s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (s.rfind("ISO", 0) == 0) s.erase(0, 3);
    if (s.rfind("VG", 0) == 0) s.erase(0, 2);
    int grade = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), grade);
    const bool known = std::find(std::begin(kIsoGrades), std::end(kIsoGrades), grade) != std::end(kIsoGrades);
    // The whole remainder must be digits that from_chars consumes to the end, so "46X" fails. An
    // empty remainder fails, and so does a number outside kIsoGrades.
    require(!s.empty() && ec == std::errc() && ptr == s.data() + s.size() && known,
            "oil '" + std::string(input) +
                "' is not an ISO viscosity grade (VG2, 3, 5, 7, 10, 15, 22, 32, 46, 68, 100, 150, 220, 320, 460, "
                "680, 1000, 1500)");
    return grade;
}

// Expansion 0 keeps the density at RO for every temperature. nu40, nu100, A and B stay zero for
// this law.
Lubricant Lubricant::fromDataSet(const DataSet& ds, double heatCapacity) {
    require(std::isfinite(heatCapacity) && heatCapacity > 0,
            "heat capacity must be a positive number (got " + text(heatCapacity) + ")");
    Lubricant l;
    l.law_ = Law::DataSet;
    l.ILEP_ = ds.ILEP;
    l.ETA_ = ds.ETA;
    l.density15_ = ds.RO;
    l.expansion_ = 0;
    l.heatCapacity_ = heatCapacity;
    l.description_ = ds.ILEP == 0 ? "data set: constant viscosity ETA = " + text(ds.ETA) + " Pa s"
                                  : "data set: built-in oil law ILEP = " + std::to_string(ds.ILEP);
    return l;
}

// nu100 > 0.3 keeps nu + 0.7 above 1, so the double logarithm is defined.
Lubricant Lubricant::walther(double nu40, double nu100, double density15, double expansion, double heatCapacity) {
    require(std::isfinite(nu100) && nu100 > 0.3,
            "viscosity at 100 C must be above 0.3 mm2/s (got " + text(nu100) + ")");
    require(std::isfinite(nu40) && nu40 > nu100, "viscosity at 40 C must be above the one at 100 C (got " +
                                                      text(nu40) + " and " + text(nu100) + " mm2/s)");
    require(std::isfinite(density15) && density15 > 0,
            "density must be a positive number (got " + text(density15) + ")");
    require(std::isfinite(expansion) && expansion >= 0 && expansion <= 2e-3,
            "expansion coefficient must lie in 0 .. 0.002 1/K (got " + text(expansion) + ")");
    require(std::isfinite(heatCapacity) && heatCapacity > 0,
            "heat capacity must be a positive number (got " + text(heatCapacity) + ")");
    Lubricant l;
    l.law_ = Law::Walther;
    l.nu40_ = nu40;
    l.nu100_ = nu100;
    const double x40 = std::log10(40.0 + kKelvin), x100 = std::log10(100.0 + kKelvin);
    // B and A solve Z(nu40) = A − B·x40 and Z(nu100) = A − B·x100. Since nu40 > nu100 and x100 >
    // x40, B is positive and the viscosity falls as temperature rises.
    l.B_ = (waltherZ(nu40) - waltherZ(nu100)) / (x100 - x40);
    l.A_ = waltherZ(nu40) + l.B_ * x40;
    l.density15_ = density15;
    l.expansion_ = expansion;
    l.heatCapacity_ = heatCapacity;
    l.description_ = "oil of " + text(nu40) + " mm2/s at 40 C and " + text(nu100) + " mm2/s at 100 C";
    return l;
}

Lubricant Lubricant::isoGrade(int grade, double vi, double density15, double expansion, double heatCapacity) {
    require(std::find(std::begin(kIsoGrades), std::end(kIsoGrades), grade) != std::end(kIsoGrades),
            "VG" + std::to_string(grade) + " is not an ISO viscosity grade");
    const double nu40 = grade;
    // nu100FromViscosityIndex throws for an index no nu100 can give; walther then checks the
    // density, expansion and heat capacity.
    Lubricant l = walther(nu40, nu100FromViscosityIndex(nu40, vi), density15, expansion, heatCapacity);
    l.description_ = "ISO VG " + std::to_string(grade) + ", VI " + text(vi) + " (" + text(l.nu40_) +
                     " mm2/s at 40 C, " + text(l.nu100_) + " mm2/s at 100 C)";
    return l;
}

double Lubricant::density(double celsius) const {
    // Linear in temperature and equal to density15 at 15 C. With 6.5e-4 1/K, at 75 C it is 1 −
    // 0.039 = 0.961 of density15.
    return density15_ * (1.0 - expansion_ * (celsius - kDensityReferenceC));
}

double Lubricant::kinematicViscosity(double celsius) const {
    // The data-set law has no kinematic form, so it divides dynamic viscosity by density; the
    // factor 1e6 turns m2/s into mm2/s. Otherwise the Walther relation is solved for nu.
    if (law_ == Law::DataSet) return viscosity(celsius) / density(celsius) * 1e6;
    return std::pow(10.0, std::pow(10.0, A_ - B_ * std::log10(celsius + kKelvin))) - 0.7;
}

double Lubricant::viscosity(double celsius) const {
    // With ILEP = 0 the constant ETA is returned at every temperature. For Walther, mm2/s times
    // 1e-6 times density gives Pa s.
    if (law_ == Law::DataSet) return ILEP_ == 0 ? ETA_ : film::LEPFUN(celsius, ILEP_);
    return kinematicViscosity(celsius) * 1e-6 * density(celsius);
}

}  // namespace talwen::thermal
