/*
 * Turns a data set into the shared state of one run. derive copies the data set into the records,
 * converts angles to radians and computes the scales and grid sizes. It also lays the wedges end
 * to end along a global line index and sums the force of the supply grooves between them. wedge
 * later reads one wedge back from those records, so derive must run before it, and WorkArrays is
 * sized from the NFIT, NFIM and NZ that derive leaves.
 */
#include "driver/state.hpp"

#include <algorithm>
#include <cmath>

namespace talwen {

Wedge wedge(const CommonRecords& rec, int NKL) {
    Wedge w;
    w.NKL = NKL;
    w.NFI = rec.b1i.NPFI[NKL] + 1;
    w.FIP = rec.b1r.FIPW[NKL];
    w.FIK = rec.b1r.FIKW[NKL];
    // A wedge of NPFI intervals has NPFI + 1 lines. For example, 160° over NPFI = 10 gives DFI =
    // 16°.
    w.DFI = (w.FIK - w.FIP) / rec.b1i.NPFI[NKL];
    w.IFP = NKL == 1 ? 1 : rec.b1i.IFKW[NKL - 1] + 1;
    w.IFK = rec.b1i.IFKW[NKL];
    return w;
}

WorkArrays::WorkArrays(int NFIT, int NFIM, int NZ)
    : DI(NFIT), EI(NFIT), F1I(NFIT), WI(NFIT), H(NFIT), DHQ(NFIT), POM1(NFIM), POM5(NZ),
      P(NFIT, NZ), RX(NFIM, NZ), RXP(NFIM, NZ), RY(NFIM, NZ), RYP(NFIM, NZ), PS(NFIM, NZ),
      PS1(NFIM, NZ), POM2(NFIM, NZ) {}

void derive(const DataSet& ds, CommonRecords& rec, DriverQuantities& drv) {
    // Clearing both outputs first keeps values from an earlier call out of the sums below, such as
    // NFIT, WXG and WYG.
    rec = CommonRecords{};
    drv = DriverQuantities{};

    // What the reader puts into the records as read
    B1I& b1i = rec.b1i;
    B1R& b1r = rec.b1r;
    B2R& b2r = rec.b2r;
    B4R& b4r = rec.b4r;
    TRA& tra = rec.tra;
    b1i.LKL = ds.LKL;
    b1i.NPFI = ds.NPFI;
    b1i.ILEP = ds.ILEP;
    b1i.IDRUK = ds.IDRUK;
    b1r.FIPW = ds.FIPW;
    b1r.FIKW = ds.FIKW;
    b1r.XSW = ds.XSW;
    b1r.YSW = ds.YSW;
    b2r.ALFW = ds.ALFW;
    b2r.KPAR = ds.KPAR;
    rec.b3i.IMAX = ds.IMAX;
    rec.b3i.ISOM = ds.ISOM;
    rec.b3r.TOL = ds.TOL;
    rec.b3r.DXY0 = ds.DXY0;
    rec.b3r.DOKW = ds.DOKW;
    tra.CR = ds.CR;
    tra.KOM = ds.KOM;
    tra.KLA = ds.KLA;
    tra.FIO = ds.FIO;
    tra.RA = ds.RA;
    tra.RB = ds.RB;
    tra.RG = ds.RG;
    tra.MI = ds.MI;

    drv.WZ = ds.WZ;
    drv.OBR = ds.OBR;
    drv.D = ds.D;
    drv.L = ds.L;
    drv.BR = ds.BR;
    drv.ETA = ds.ETA;
    drv.TEMP = ds.TEMP;
    drv.RO = ds.RO;
    drv.PZW = ds.PZW;
    drv.HGRW = ds.HGRW;
    drv.EPS = ds.EPS;
    drv.GAM = ds.GAM;

    const double CR = ds.CR, D = ds.D, L = ds.L, ETA = ds.ETA, OBR = ds.OBR;

    // 1.
    b4r.PI = 4.0 * std::atan(1.0);
    const double PI = b4r.PI;
    // DEG is PI/180, so multiplying by it turns degrees into radians.
    b4r.DEG = PI * 0.005555555555555556;
    const double DEG = b4r.DEG;

    // 2. degrees to radians
    for (int NKL = 1; NKL <= b1i.LKL; ++NKL) {
        b1r.FIPW[NKL] = b1r.FIPW[NKL] * DEG;
        b1r.FIKW[NKL] = b1r.FIKW[NKL] * DEG;
    }
    drv.GAM = drv.GAM * DEG;
    tra.FIO = tra.FIO * DEG;
    b2r.ALFW = b2r.ALFW * DEG;

    // 3. scales
    tra.OMEGA = PI * OBR * 0.03333333333333333;
    const double OMEGA = tra.OMEGA;
    // The relative clearance is 2·CR/D.
    drv.WLUZ = (CR + CR) / D;
    const double WLUZ = drv.WLUZ;
    b2r.HGR = ds.HGRW / CR;
    b2r.ZL = L / D;
    b4r.AL4 = b2r.ZL * 4.0;
    b2r.RBL = ds.BR / L;
    // The force unit is L·D·ETA·OMEGA/WLUZ², and P0 below is the matching pressure unit
    // OMEGA·ETA/WLUZ².
    b4r.F0 = 1.0 / (WLUZ * WLUZ / (L * D * ETA * OMEGA));
    b2r.SOZ = ds.WZ / b4r.F0;
    b4r.P0 = 1.0 / (WLUZ * WLUZ / (OMEGA * ETA));
    b2r.PZ = ds.PZW / b4r.P0;
    b2r.REM = PI * ds.RO * OBR * (CR * CR) / (ETA * 30.0);

    // 4. grid sizes
    b1i.NZ = ds.NPZ + 1;
    b1i.NFIT = 0;
    b1i.NFIM = 0;
    b4r.WXG = 0.0;
    b4r.WYG = 0.0;

    // 5. wedges and the force of the supply grooves; the wedge before
    // wedge 1 is the last one
    const double G = (b2r.RBL + b2r.RBL) * b2r.ZL * b2r.PZ;
    for (int NKL = 1; NKL <= b1i.LKL; ++NKL) {
        const int prev = NKL == 1 ? b1i.LKL : NKL - 1;
        const int NFI = b1i.NPFI[NKL] + 1;
        b1i.NFIM = std::max(b1i.NFIM, NFI);
        b1i.NFIT = b1i.NFIT + NFI;
        b1i.IFKW[NKL] = b1i.NFIT;
        // The groove in front of a wedge runs from the end of the previous wedge to the start of
        // this one. Take wedges at 10..170° and 190..350°. For wedge 1 the previous wedge ends at
        // 350°, so 10 − 350 = −340°, and adding 360° gives 20°.
        b1r.FIRW[NKL] = b1r.FIPW[NKL] - b1r.FIKW[prev];
        if (b1r.FIPW[NKL] < b1r.FIKW[prev]) b1r.FIRW[NKL] = b1r.FIRW[NKL] + 2.0 * PI;
        // mu is the groove's middle. In that example it is 350° + 10° = 360°.
        const double mu = b1r.FIKW[prev] + 0.5 * b1r.FIRW[NKL];
        // Each groove pushes with pressure PZ over its width. Its force is added against the
        // direction of its middle.
        b4r.WXG = b4r.WXG - std::cos(mu) * b1r.FIRW[NKL] * G;
        b4r.WYG = b4r.WYG - std::sin(mu) * b1r.FIRW[NKL] * G;
    }

    // Scaling factors of the results (R = 0.5 D)
    const double R = 0.5 * D;
    drv.power = (OMEGA * OMEGA) * (R * R) * L * D * ETA / (CR * 1000.0);
    drv.flow = L * D * OMEGA * CR;
    drv.stiffness = OMEGA * 2.0 * L * ETA / (WLUZ * WLUZ * WLUZ);
    drv.damping = 2.0 * L * ETA / (WLUZ * WLUZ * WLUZ);
}

}  // namespace talwen
