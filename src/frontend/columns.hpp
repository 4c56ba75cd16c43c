// The results of an operating point as named columns: one list for the CSV
// tables and the JSON documents, so that a column has one name and one unit
// wherever it is written.
#pragma once

#include <span>
#include <string_view>

#include "model/results.hpp"

namespace talwen::frontend {

struct ResultColumn {
    std::string_view name;  // with its unit: "GM_kW", "C11_N_m", ...
    double (*value)(const OperatingResults&);
    bool inSweepCsv;        // the sweep CSV leaves out the film force (WX_N, WY_N)
};

// EPS, GAM_deg, FI_deg, SOZ, SO, PMAX_Pa, HMIN_m, GM_kW, QC_m3_s, WX_N, WY_N,
// then the coefficients in the order of the .WSP report (C11_N_m .. C22_N_m,
// D11_Ns_m .. D22_Ns_m).
std::span<const ResultColumn> resultColumns();

}  // namespace talwen::frontend
