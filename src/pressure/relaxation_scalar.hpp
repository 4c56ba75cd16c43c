// The scalar path of the relaxation (see relaxation.hpp).
#pragma once

#include "pressure/relaxation.hpp"

namespace talwen::pressure::relaxation::detail {

SolveStats staticScalar(const StaticProblem& p);
SolveStats perturbationScalar(const PerturbationProblem& p);

}  // namespace talwen::pressure::relaxation::detail
