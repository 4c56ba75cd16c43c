/*
 * Registers the command-line options of a thermal calculation on a CLI11 command, binding each one
 * directly to a field of a thermal::Settings, and turns computed design checks and a verdict into
 * JSON. CLI11 enforces the relations between options at parse time, before any Settings field is
 * read: an oil grade excludes explicit viscosities, and --nu40 and --nu100 need each other. Each
 * option is collected as it is added, so that an optional mode flag can be made a requirement of
 * all of them at the end. The JSON helpers use ordered_json, so keys come out in the order they
 * are written.
 */
#include "frontend/thermal_options.hpp"

#include <CLI/CLI.hpp>

namespace talwen::frontend {

using json = nlohmann::ordered_json;

void addThermalOptions(CLI::App& cmd, thermal::Settings& s, CLI::Option* mode) {
    std::vector<CLI::Option*> added;
    // Records each added option and returns it unchanged, so the registration call can keep
    // chaining.
    const auto keep = [&](CLI::Option* o) {
        added.push_back(o);
        return o;
    };
    CLI::Option* inlet = keep(cmd.add_option("--inlet", s.inlet, "Oil supply temperature [C]")->type_name("T_C"));
    // With a mode flag, a missing --inlet is not refused here.
    if (!mode) inlet->required();
    CLI::Option* oil =
        keep(cmd.add_option("--oil", s.oil, "ISO viscosity grade, e.g. VG46 (nu at 40 C = the grade)")->type_name("VG"));
    // A viscosity index means nothing without a grade, so --vi alone is refused at parse time.
    keep(cmd.add_option("--vi", s.vi, "Viscosity index of the --oil grade (default 100)")->type_name("VI")->needs(oil));
    CLI::Option* nu40 = keep(cmd.add_option("--nu40", s.nu40, "Kinematic viscosity at 40 C [mm2/s]")->type_name("MM2S"));
    CLI::Option* nu100 =
        keep(cmd.add_option("--nu100", s.nu100, "Kinematic viscosity at 100 C [mm2/s]")->type_name("MM2S"));
    // Together these leave three accepted forms: a grade, both viscosities, or neither. For
    // example, "--nu40 46" alone is refused because --nu100 is missing, and "--oil VG46 --nu40 46"
    // is refused outright.
    oil->excludes(nu40)->excludes(nu100);
    nu40->needs(nu100);
    nu100->needs(nu40);
    keep(cmd.add_option("--density", s.density,
                        "Density of the oil at 15 C [kg/m3] (--oil, --nu40; default: the data set's RO)")
             ->type_name("KG_M3"));
    keep(cmd.add_option("--expansion", s.expansion,
                        "Thermal expansion coefficient of the oil [1/K] (default 6.5e-4; 0 = constant density)")
             ->type_name("PER_K"));
    keep(cmd.add_option("--cp", s.cp, "Specific heat capacity [J/(kg K)] (default 2000)")->type_name("J_KGK"));
    // capture_default_str shows the value `s` holds at this moment as the default in the help, so
    // `s` must already carry its defaults when this is called.
    keep(cmd.add_option("--heat-to-oil", s.heatToOil, "Fraction of the power loss carried away by the oil")
             ->type_name("F")
             ->capture_default_str());
    // IsMember refuses any other spelling at parse time.
    keep(cmd.add_option("--heat-balance", s.heatBalance,
                        "Flow that carries the heat: raimondi-boyd (default: inflow less half the side leakage) "
                        "or outflow (the oil flow QC)")
             ->type_name("METHOD")
             ->check(CLI::IsMember({"raimondi-boyd", "outflow"})));
    keep(cmd.add_option("--carry-over", s.carryOver,
                        "Fraction of the hot oil leaving the wedges that comes round again with the supply oil "
                        "(raimondi-boyd; default 0)")
             ->type_name("F"));
    keep(cmd.add_option("--tolerance", s.tolerance, "Convergence tolerance of the effective temperature [K]")
             ->type_name("K")
             ->capture_default_str());
    keep(cmd.add_option("--max-iterations", s.maxIterations, "Most operating-point calculations")
             ->type_name("N")
             ->capture_default_str());
    keep(cmd.add_option("--start", s.start,
                        "Temperature of the first calculation [C] (default: the inlet; a warmer start helps a "
                        "viscous oil whose point at the inlet temperature cannot be computed)")
             ->type_name("T_C"));
    keep(cmd.add_option("--h-lim", s.hLim, "Least minimum film thickness [m] (default by diameter: 3..10 um)")
             ->type_name("M"));
    keep(cmd.add_option("--film-rule", s.filmRule,
                        "Least minimum film without --h-lim: diameter (default, 3..10 um by diameter) or trumpler "
                        "(5 um + 4e-5 D)")
             ->type_name("RULE")
             ->check(CLI::IsMember({"diameter", "trumpler"})));
    keep(cmd.add_option("--startup-load", s.startupLoad,
                        "Start-up check: load on the bearing at start-up [N] (default: the data set's WZ)")
             ->type_name("N"));
    keep(cmd.add_option("--p-startup", s.pStartup,
                        "Start-up check: highest W_start/(L*D) [Pa] (default 2.07e6)")
             ->type_name("PA"));
    keep(cmd.add_option("--t-max", s.tMax, "Highest oil outlet temperature [C] (default 100)")->type_name("C"));
    keep(cmd.add_option("--p-max", s.pMax, "Highest mean specific load W/(L*D) [Pa] (default 5e6)")->type_name("PA"));
    // This runs after every option is added, so each option listed above needs the mode flag.
    // Using any of them without it is refused.
    if (mode) {
        for (CLI::Option* o : added) o->needs(mode);
    }
}

// Produces one object per check, in the order given. "kind" is "max" for an upper limit and "min"
// otherwise.
json checksJson(const std::vector<thermal::Check>& checks) {
    json out = json::array();
    for (const thermal::Check& c : checks) {
        out.push_back({{"name", c.name},
                       {"value", c.value},
                       {"limit", c.limit},
                       {"margin", c.margin},
                       {"ok", c.ok},
                       {"unit", c.unit},
                       {"kind", c.upperLimit ? "max" : "min"},
                       {"note", c.note}});
    }
    return out;
}

// A point that did not converge gets null whatever allChecksOk says. A converged point with one
// failed check gets "fail".
json verdictJson(bool converged, bool allChecksOk) {
    return !converged ? json(nullptr) : json(allChecksOk ? "pass" : "fail");
}

}  // namespace talwen::frontend
