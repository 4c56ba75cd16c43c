/*
 * Holds one fixed table of result columns, built once at compile time. Each column has a name that
 * includes its unit, a plain function pointer that reads one field of OperatingResults, and a flag
 * saying whether the sweep CSV includes it; resultColumns hands out a read-only view of that
 * table.
 */
#include "frontend/columns.hpp"

#include <array>

namespace talwen::frontend {

namespace {

using R = OperatingResults;

// The table has static storage, so the span returned below stays valid for the whole program, and
// the captureless lambdas convert to the function-pointer member. Stiffness and damping are read
// row-major, so C21 reads stiffness[1][0] and C12 reads stiffness[0][1].
constexpr std::array<ResultColumn, 19> kColumns{{
    {"EPS", [](const R& r) { return r.eps; }, true},
    {"GAM_deg", [](const R& r) { return r.gamDeg; }, true},
    {"FI_deg", [](const R& r) { return r.fiDeg; }, true},
    {"SOZ", [](const R& r) { return r.SOZ; }, true},
    {"SO", [](const R& r) { return r.SO; }, true},
    {"PMAX_Pa", [](const R& r) { return r.pmax; }, true},
    {"HMIN_m", [](const R& r) { return r.hmin; }, true},
    {"GM_kW", [](const R& r) { return r.powerLoss; }, true},
    {"QC_m3_s", [](const R& r) { return r.oilFlow; }, true},
    {"WX_N", [](const R& r) { return r.forceX; }, false},
    {"WY_N", [](const R& r) { return r.forceY; }, false},
    {"C11_N_m", [](const R& r) { return r.stiffness[0][0]; }, true},
    {"C21_N_m", [](const R& r) { return r.stiffness[1][0]; }, true},
    {"C12_N_m", [](const R& r) { return r.stiffness[0][1]; }, true},
    {"C22_N_m", [](const R& r) { return r.stiffness[1][1]; }, true},
    {"D11_Ns_m", [](const R& r) { return r.damping[0][0]; }, true},
    {"D21_Ns_m", [](const R& r) { return r.damping[1][0]; }, true},
    {"D12_Ns_m", [](const R& r) { return r.damping[0][1]; }, true},
    {"D22_Ns_m", [](const R& r) { return r.damping[1][1]; }, true},
}};

}  // namespace

std::span<const ResultColumn> resultColumns() { return kColumns; }

}  // namespace talwen::frontend
