// The scalar path of the relaxation (see relaxation.hpp).
#pragma once

#include "pressure/relaxation.hpp"

namespace talwen::pressure::relaxation::detail {

Outcome staticScalar(const StaticProblem& p);
Outcome perturbationScalar(const PerturbationProblem& p);

}  // namespace talwen::pressure::relaxation::detail
