// A wedge that is the whole grid: global lines 1 .. NFI.
#pragma once

#include "model/derived.hpp"
#include "model/work_arrays.hpp"

namespace talwen::testing {

inline Wedge singleWedge(int NFI, double FIP, double FIK) {
    Wedge w;
    w.NKL = 1;
    w.NFI = NFI;
    w.FIP = FIP;
    w.FIK = FIK;
    w.DFI = (FIK - FIP) / (NFI - 1);
    w.IFP = 1;
    w.IFK = NFI;
    return w;
}

}  // namespace talwen::testing
