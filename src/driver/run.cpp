/*
 * Computes one operating point on a copy of the data set. The viscosity law sets ETA first, then
 * derive fills the records and driver quantities, and the work arrays are sized from the grid that
 * derive produced. DIAD then fills WYNIK and leaves the operating point in drv.EPS and drv.GAM,
 * which are scaled into engineering units last.
 */
#include "driver/run.hpp"

#include "film/viscosity.hpp"

namespace talwen {

RunResults computeOperatingPoint(const DataSet& input, LogSink& log) {
    DataSet ds = input;
    if (ds.ILEP != 0) ds.ETA = film::LEPFUN(ds.TEMP, ds.ILEP);

    RunResults r;
    derive(ds, r.rec, r.drv);
    // Has to follow derive, because NFIT, NFIM and NZ are only known once the wedges have been
    // counted.
    r.arrays = WorkArrays(r.rec.b1i.NFIT, r.rec.b1i.NFIM, r.rec.b1i.NZ);
    r.diad = analysis::DIAD(r.rec, r.arrays, r.WYNIK, r.drv.EPS, r.drv.GAM, log);

    const B4R& b4r = r.rec.b4r;
    const DriverQuantities& drv = r.drv;
    const std::array<double, 17>& W = r.WYNIK;
    ScaledResults& s = r.scaled;
    s.WX = b4r.F0 * W[1] / b4r.AL4;
    s.WY = b4r.F0 * W[2] / b4r.AL4;
    s.GM = W[3] * drv.power;
    s.QC = drv.flow * W[4] / b4r.AL4;
    for (int i = 0; i < 4; ++i) {
        // WYNIK(5..8) are the stiffness terms and WYNIK(9..12) the damping terms, stored in the
        // order C11, C21, C12, C22.
        s.coefficients[static_cast<std::size_t>(i)] = drv.stiffness * W[5 + i] * (1.0 / b4r.AL4);
        s.coefficients[static_cast<std::size_t>(4 + i)] = drv.damping * W[9 + i] * (1.0 / b4r.AL4);
    }
    s.PMAX = b4r.P0 * W[15];
    s.HMIN = r.rec.tra.CR * W[16];
    s.EPS = drv.EPS;
    s.GAM = drv.GAM / b4r.DEG;
    s.FI = r.rec.b3r.FI / b4r.DEG;
    s.SOZ = r.rec.b2r.SOZ;
    s.SO = r.rec.b2r.SO;
    return r;
}

}  // namespace talwen
