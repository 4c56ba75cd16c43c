// The options of a thermal calculation on the command line, one definition
// for `talwen thermal` and `talwen sweep --thermal`: the oil, the heat
// balance and the limits of the design checks, into a thermal::Settings.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "thermal/settings.hpp"
#include "thermal/thermal.hpp"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace talwen::frontend {

// Adds --inlet, --oil, --vi, --nu40, --nu100, --density, --expansion, --cp,
// --heat-to-oil, --tolerance, --max-iterations, --start, --h-lim, --t-max and
// --p-max to `cmd`. With `mode` (the --thermal flag of a command where the
// thermal calculation is an option) every one of them needs it and --inlet
// is checked by the command; without it --inlet is required.
void addThermalOptions(CLI::App& cmd, thermal::Settings& s, CLI::Option* mode = nullptr);

// The design checks as the JSON documents write them: [{"name", "value",
// "limit", "margin", "ok", "unit", "kind", "note"}].
nlohmann::ordered_json checksJson(const std::vector<thermal::Check>& checks);

// "pass", "fail", or null for a point without checks (not converged).
nlohmann::ordered_json verdictJson(bool converged, bool allChecksOk);

}  // namespace talwen::frontend
