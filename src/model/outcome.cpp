#include "model/outcome.hpp"

namespace talwen {

std::string reason(const Outcome& o) {
    switch (o.status) {
        case Status::Completed:
            return "completed";
        case Status::StartInsideBush:
            return "the start position puts the journal into the bush (H < HGR)";
        case Status::EquilibriumNotFound:
            return "no equilibrium within ISOM iterations (ISO>ISOM)";
        case Status::StaticSolverLimit:
            return "static pressure solver did not converge (IP=IMAX in SOR)";
        case Status::PerturbationSolverLimit:
            return "perturbed pressure solver did not converge (IP=IMAX in SOR1)";
        case Status::SingularSystem:
            return "the linear system has no solution (singular)";
        case Status::RootsNotFound:
            return "a root of the characteristic polynomial was not found (IER=" + std::to_string(o.code) +
                   ")";
    }
    return "unknown";
}

}  // namespace talwen
