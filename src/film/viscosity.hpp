#pragma once

namespace talwen::film {

// Dynamic viscosity [Pa s] of the oil at TEMP [C] from the built-in oil law
// that ILEP selects (2, or any other non-zero value).
double LEPFUN(double TEMP, int ILEP);

}  // namespace talwen::film
