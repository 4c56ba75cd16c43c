// Whether the forced orbit of a run stays inside the bore. The orbit comes
// from the film linearised about the operating point; where it reaches the
// bore (a film of zero thickness) the linear result means nothing.
#pragma once

#include <optional>
#include <string>

#include "model/results.hpp"

namespace talwen {

// Smallest film thickness [clearances CR] met by the journal centre on its
// orbit: over the orbit (one degree of phase apart) and over every wedge,
// each about its own bore centre. Zero or less: the orbit reaches the bore.
double smallestFilmOnOrbit(const OperatingPoint& r);

// A one-line warning when the journal orbit reaches the bore, else nothing.
std::optional<std::string> orbitWarning(const OperatingPoint& r);

}  // namespace talwen
