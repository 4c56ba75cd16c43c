// Whether the forced orbit of a run stays inside the bore. The orbit comes
// from the film linearised about the operating point; where it reaches the
// bore (a film of zero thickness) the linear result means nothing.
#pragma once

#include <optional>
#include <string>

#include "driver/run.hpp"

namespace talwen::plots {

// Smallest film thickness [clearances CR] met by the journal centre on its
// orbit: over the orbit (one degree of phase apart) and over every wedge,
// each about its own bore centre. Zero or less: the orbit reaches the bore.
double smallestFilmOnOrbit(const RunResults& r);

// A one-line warning when the journal orbit reaches the bore, else nothing.
std::optional<std::string> orbitWarning(const RunResults& r);

}  // namespace talwen::plots
