// The grid arrays of one operating-point calculation. Global arrays hold all
// circumferential lines of all wedges (1 .. NFIT); the per-wedge scratch
// arrays hold the local lines of one wedge (1 .. NFIM).
#pragma once

#include "model/array.hpp"
#include "model/derived.hpp"

namespace talwen {

struct WorkArrays {
    WorkArrays() = default;
    explicit WorkArrays(const GridLayout& g);

    // Coefficients of the node equation of each global line (DI, EI, F1I, WI).
    Array1 DI, EI, F1I, WI;
    Array1 H;     // film thickness [CR] of each global line
    Array1 DHQ;   // dH/dφ of each global line
    Array1 POM1;  // per-wedge scratch (axial integrals, leakage density)
    Array1 POM5;  // per-axial-line scratch (friction)
    Array2 P;     // pressure [P0], global lines × axial lines
    Array2 POM2;  // per-wedge scratch: the pressure gradients (flow, friction)
    // The scratch of the pressure solutions (PS, the perturbation
    // sources) is not here: each thread that solves wedges has its own.
};

}  // namespace talwen
