// The lubricant of a thermal calculation: dynamic viscosity, density and
// specific heat capacity as functions of the temperature.
//
// Three ways to describe the oil:
//  - the data set's own viscosity law: the built-in oil law that ILEP selects
//    (viscosity from the temperature), or with ILEP = 0 the constant ETA; the
//    density is the data set's RO at every temperature;
//  - a user oil given by its kinematic viscosity at 40 C and 100 C, carried to
//    other temperatures by the Walther relation
//        log10(log10(nu + 0.7)) = A - B log10(T)      (nu in mm2/s, T in K)
//    of the standard viscosity-temperature charts;
//  - an ISO VG grade (nu40 = the grade's midpoint) with a viscosity index, from
//    which nu100 follows by the viscosity-index definition.
// For the last two the density at 15 C is given and varies with temperature as
//    rho(T) = rho15 (1 - alpha (T - 15 C)),  alpha = kThermalExpansion
// (alpha = 0 keeps it constant).
#pragma once

#include <string>
#include <string_view>

#include "model/data_set.hpp"

namespace talwen::thermal {

// Specific heat capacity of mineral oils, J/(kg K): the heat balance of a
// journal bearing takes c_p of about 2000 J/(kg K) (rho c_p of about
// 1.8e6 J/(m3 K) at 900 kg/m3).
inline constexpr double kDefaultHeatCapacity = 2000.0;

// Volumetric thermal expansion coefficient of mineral lubricating oils
// [1/K]: they lie between about 6e-4 and 7e-4 1/K near 870 kg/m3.
inline constexpr double kThermalExpansion = 6.5e-4;

// Reference temperature of an oil's density [C].
inline constexpr double kDensityReferenceC = 15.0;

// The ISO viscosity grades (ISO 3448): the grade is the midpoint kinematic
// viscosity at 40 C [mm2/s], the grade's limits are +-10 % of it.
inline constexpr int kIsoGrades[] = {2,   3,   5,   7,   10,  15,  22,  32,   46,
                                     68,  100, 150, 220, 320, 460, 680, 1000, 1500};

class Lubricant {
public:
    enum class Law { DataSet, Walther };

    // The data set's own law (ILEP with the temperature, or ETA when ILEP = 0)
    // and its density RO.
    static Lubricant fromDataSet(const DataSet& ds, double heatCapacity = kDefaultHeatCapacity);

    // A user oil by nu40, nu100 [mm2/s] and the density at 15 C [kg/m3].
    // Throws std::invalid_argument for values the relation cannot take (not
    // finite, nu100 <= 0.3, nu40 <= nu100, density or heat capacity <= 0,
    // an expansion coefficient outside 0 .. 2e-3 1/K).
    static Lubricant walther(double nu40, double nu100, double density15,
                             double expansion = kThermalExpansion,
                             double heatCapacity = kDefaultHeatCapacity);

    // An ISO VG grade with a viscosity index: nu40 = grade, nu100 such that
    // viscosityIndex(nu40, nu100) = vi. Throws std::invalid_argument for a
    // grade that is not an ISO grade or a nu100 outside 2 .. nu40 mm2/s.
    static Lubricant isoGrade(int grade, double vi, double density15,
                              double expansion = kThermalExpansion,
                              double heatCapacity = kDefaultHeatCapacity);

    Law law() const { return law_; }
    // Dynamic viscosity [Pa s] at T [C].
    double viscosity(double celsius) const;
    // Kinematic viscosity [mm2/s] at T [C].
    double kinematicViscosity(double celsius) const;
    // Density [kg/m3] at T [C].
    double density(double celsius) const;
    double heatCapacity() const { return heatCapacity_; }
    // False for the constant ETA of a data set with ILEP = 0: the viscosity
    // and density are then the same at every temperature.
    bool dependsOnTemperature() const { return law_ == Law::Walther || ILEP_ != 0; }

    // The data-set law: ILEP and ETA; the Walther law: nu40, nu100 and A, B.
    int ILEP() const { return ILEP_; }
    double nu40() const { return nu40_; }
    double nu100() const { return nu100_; }
    double waltherA() const { return A_; }
    double waltherB() const { return B_; }
    double density15() const { return density15_; }
    double expansion() const { return expansion_; }
    // A one-line description, e.g. "ISO VG 46, VI 100 (nu40 46, nu100 6.8 mm2/s)".
    const std::string& description() const { return description_; }

private:
    Law law_ = Law::DataSet;
    int ILEP_ = 0;
    double ETA_ = 0;
    double nu40_ = 0, nu100_ = 0, A_ = 0, B_ = 0;
    double density15_ = 0, expansion_ = 0;
    double heatCapacity_ = kDefaultHeatCapacity;
    std::string description_;
};

// Viscosity index from the kinematic viscosities at 40 C and 100 C [mm2/s]
// by the definition of the viscosity-index standards: U = nu40, Y = nu100,
// L and H the 40 C viscosities of the reference oils of VI 0 and VI 100 that
// have the viscosity Y at 100 C;
//   VI = 100 (L - U) / (L - H)                     when U >= H,
//   VI = 100 + (10^N - 1) / 0.00715,  N = (log H - log U) / log Y   when U < H.
// L and H: for Y > 70 mm2/s the standard's equations
//   L = 0.8353 Y^2 + 14.67 Y - 216,  H = 0.1684 Y^2 + 11.85 Y - 97;
// for 2 <= Y <= 70 interpolation in log-log through values of the standard's
// table (referenceViscosities). Throws std::invalid_argument for Y < 2, or
// values that are not finite and positive.
double viscosityIndex(double nu40, double nu100);

// L and H [mm2/s] for nu100 = Y >= 2 mm2/s (see viscosityIndex).
struct ReferenceViscosities {
    double L = 0;
    double H = 0;
};
ReferenceViscosities referenceViscosities(double nu100);

// The nu100 [mm2/s] that gives the viscosity index `vi` with nu40 (bisection;
// the index grows with nu100 at a fixed nu40). Throws std::invalid_argument
// when no nu100 in [2, nu40) gives it.
double nu100FromViscosityIndex(double nu40, double vi);

// "VG46", "vg 46", "ISO VG 46" or "46" -> 46. Throws std::invalid_argument for
// anything else or a number that is not an ISO grade.
int parseIsoGrade(std::string_view text);

}  // namespace talwen::thermal
