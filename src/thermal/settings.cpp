/*
 * Turns the raw Settings of a front end into a Lubricant and into the Options of thermal::solve.
 * Missing, contradictory or non-positive values are refused with std::invalid_argument before any
 * solve begins.
 */
#include "thermal/settings.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace talwen::thermal {

namespace {

// An absent value passes. A present one must be finite and positive; NaN fails the negated test.
void requirePositive(const std::optional<double>& v, const char* what) {
    if (v && !(std::isfinite(*v) && *v > 0)) throw std::invalid_argument(std::string(what) + " must be a positive number");
}

}  // namespace

// Precedence: an ISO grade, then a user oil given by nu40 and nu100, then the data set's own law.
// cp applies to all three. density falls back to RO only where a user oil is built.
Lubricant lubricantFor(const Settings& s, const DataSet& ds) {
    const double cp = s.cp.value_or(kDefaultHeatCapacity);
    const double density = s.density.value_or(ds.RO);
    const double expansion = s.expansion.value_or(kThermalExpansion);
    if (!s.oil.empty()) {
        if (s.nu40 || s.nu100) throw std::invalid_argument("--oil excludes --nu40 and --nu100");
        // The viscosity index defaults to 100 when it is absent.
        return Lubricant::isoGrade(parseIsoGrade(s.oil), s.vi.value_or(100.0), density, expansion, cp);
    }
    if (s.vi) throw std::invalid_argument("--vi needs --oil");
    if (s.nu40 || s.nu100) {
        if (!s.nu40 || !s.nu100) throw std::invalid_argument("--nu40 and --nu100 go together");
        return Lubricant::walther(*s.nu40, *s.nu100, density, expansion, cp);
    }
    // Reached only without a user oil: a density or expansion here would go unused, so it is
    // refused.
    if (s.density || s.expansion) {
        throw std::invalid_argument("--density and --expansion describe a user oil: give --oil or --nu40/--nu100");
    }
    return Lubricant::fromDataSet(ds, cp);
}

Options optionsFor(const Settings& s) {
    if (!s.inlet) throw std::invalid_argument("the thermal calculation needs the inlet temperature (--inlet)");
    requirePositive(s.hLim, "--h-lim");
    requirePositive(s.pMax, "--p-max");
    if (s.tMax && !std::isfinite(*s.tMax)) throw std::invalid_argument("--t-max must be a number");
    Options o;
    o.inletC = *s.inlet;
    o.heatToOil = s.heatToOil;
    // An empty string keeps the default heat balance of Options.
    if (!s.heatBalance.empty()) o.heatBalance = parseHeatBalance(s.heatBalance);
    if (s.carryOver) o.carryOver = *s.carryOver;
    requirePositive(s.startupLoad, "--startup-load");
    requirePositive(s.pStartup, "--p-startup");
    o.limits.startupLoad_N = s.startupLoad;
    o.limits.maxStartupLoad_Pa = s.pStartup;
    // "diameter" and the empty string both leave the default rule in place. Any explicit rule
    // still conflicts with hLim.
    if (s.filmRule == "trumpler") {
        o.limits.filmRule = FilmRule::Trumpler;
    } else if (!s.filmRule.empty() && s.filmRule != "diameter") {
        throw std::invalid_argument("--film-rule '" + s.filmRule + "' is not one of diameter, trumpler");
    }
    if (s.hLim && !s.filmRule.empty()) throw std::invalid_argument("--h-lim and --film-rule exclude each other");
    o.tolerance = s.tolerance;
    o.maxIterations = s.maxIterations;
    o.startC = s.start;
    o.limits.minimumFilm_m = s.hLim;
    // tMax and pMax overwrite the defaults only when given. hLim and the start-up values pass on
    // as optionals.
    if (s.tMax) o.limits.maxOutletC = *s.tMax;
    if (s.pMax) o.limits.maxSpecificLoad_Pa = *s.pMax;
    return o;
}

}  // namespace talwen::thermal
