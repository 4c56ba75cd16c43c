#include "analysis/diad.hpp"

#include <cmath>

#include "coefficients/coefficients.hpp"
#include "driver/format.hpp"
#include "film/film.hpp"
#include "pressure/reynolds.hpp"

namespace talwen::analysis {

// Direction in [0, 2 pi) of the vector (-WX, -WY): where the film carries the load.
double loadDirection(double WX, double WY, double FI, double PI) {
    const double a = std::atan(std::fabs(WY / WX));
    if (WX > 0.0) return WY <= 0.0 ? PI - a : PI + a;
    if (WX < 0.0) return WY <= 0.0 ? a : 2.0 * PI - a;
    if (WY < 0.0) return 0.5 * PI;
    if (WY > 0.0) return PI * 3.0 * 0.5;
    return FI;
}

// Direction in [0, 2 pi) of the journal centre (XC, YC).
double centreDirection(double XC, double YC, double GAM, double DEG) {
    if (XC == 0.0) {
        if (YC > 0.0) return DEG * 90.0;
        if (YC < 0.0) return DEG * 270.0;
        return GAM;
    }
    const double b = std::atan(YC / XC);
    if (XC < 0.0) return b + DEG * 180.0;
    if (YC >= 0.0) return b;
    return b + DEG * 360.0;
}

DiadOutcome DIAD(CommonRecords& rec, WorkArrays& wa, std::array<double, 17>& WYNIK, double& EPS,
                 double& GAM, LogSink& log) {
    const B1I& b1i = rec.b1i;
    const B1R& b1r = rec.b1r;
    B2R& b2r = rec.b2r;
    B3R& b3r = rec.b3r;
    const B4R& b4r = rec.b4r;
    const TRA& tra = rec.tra;
    const int LKL = b1i.LKL;
    const int NZ = b1i.NZ;
    const double AL4 = b4r.AL4;
    const double PI = b4r.PI;
    const double DEG = b4r.DEG;
    const bool toLog = b1i.IDRUK != 0;

    const pressure::GridSize grid{b1i.NFIT, b1i.NFIM, NZ};
    const pressure::SolverLimits lim{b2r.ZL, rec.b3i.IMAX, b3r.TOL};
    const pressure::Coefficients coef{wa.DI, wa.EI, wa.F1I, wa.WI};

    // Start
    wa.P.fill(0.0);
    WYNIK.fill(0.0);
    int ISO = 1;
    double XC = EPS * std::cos(GAM);
    double YC = EPS * std::sin(GAM);
    double DXC = b3r.DXY0;
    double DYC = b3r.DXY0;
    const double SOZ = b2r.SOZ;
    const double WZX = SOZ * std::cos(b2r.ALFW);
    const double WZY = SOZ * std::sin(b2r.ALFW);
    const double DZ = b2r.ZL / (NZ - 1);
    double SXprev = 0.0, SYprev = 0.0;
    double WX = 0.0, WY = 0.0;
    DiadOutcome out;

    log.both(report::format(R"~(/, 10X, "MAPKA ITERACJI", /)~"));

    for (;;) {
        // One evaluation of the film force at (EPS, GAM)
        WX = 0.0;
        WY = 0.0;
        for (int NKL = 1; NKL <= LKL; ++NKL) {
            const Wedge w = wedge(rec, NKL);
            for (int j = 1; j <= NZ - 1; ++j) {
                wa.P(w.IFP, j) = b2r.PZ;
                wa.P(w.IFK, j) = b2r.PZ;
            }
            film::SZCZEL(EPS, GAM, b1r.XSW[NKL], b1r.YSW[NKL], w, wa.H, wa.DHQ);
            for (int k = w.IFP; k <= w.IFK; ++k) {
                if (wa.H(k) < b2r.HGR) {
                    if (ISO == 1) {
                        log.both(report::format(
                            R"~(/, 2X, "OBLICZENIA PRZERWANO-ZLE DOBRANE POCZATKOWE ", "WARTOSCI EPS I GAM", /, 2X, "CZOP WCHODZI W MATERIAL PANWI", /)~"));
                        throw RunAbort("the start position puts the journal into the bush (H < HGR)");
                    }
                    wa.H(k) = b2r.HGR;
                    log.write(report::format(R"~(5X, "UWAGA H(I).LT.HGR")~"), true, toLog);
                }
            }
            double WXL = 0.0, WYL = 0.0;
            pressure::NOSREY(wa.H, wa.DHQ, coef, wa.POM1, w, DZ, grid, lim, wa.PS, wa.P, WXL, WYL,
                             log, &out.nodeUpdates);
            WX = WX + WXL;
            WY = WY + WYL;
        }
        WX = WX + b4r.WXG;
        WY = WY + b4r.WYG;
        b3r.FI = loadDirection(WX, WY, b3r.FI, PI);
        const double wxa = WX / AL4;
        const double wya = WY / AL4;
        b2r.SO = std::sqrt(wxa * wxa + wya * wya);
        log.write(report::format(
                      R"~(2X, "EPS=", F6.4, 1X, "GAM=", F5.1, 1X, "FI=", F5.1, 1X, "WX=", E9.3, 1X, "WY=", E9.3, 1X, "ISO=", I4)~",
                      {EPS, GAM / DEG, b3r.FI / DEG, b4r.F0 * WX / AL4, b4r.F0 * WY / AL4,
                       static_cast<long long>(ISO)}),
                  true, toLog);

        // Equilibrium test and step
        if (SOZ == 0.0) break;
        const double EX = WZX + WX / AL4;
        const double EY = WZY + WY / AL4;
        if (std::fabs(EX) < SOZ * b3r.DOKW && std::fabs(EY) < SOZ * b3r.DOKW) break;
        if (ISO > rec.b3i.ISOM) {
            log.both(report::format(R"~(/, /, 20X, "OBLICZENIA PRZERWANO ISO>ISOM ", /)~"));
            throw RunAbort("no equilibrium within ISOM iterations (ISO>ISOM)");
        }
        const double SX = EX >= 0.0 ? 1.0 : -1.0;
        const double SY = EY >= 0.0 ? 1.0 : -1.0;
        if (ISO != 1) {
            // a sign change of a force component halves that coordinate's step
            if (SX != SXprev) DXC = 0.5 * DXC;
            if (SY != SYprev) DYC = 0.5 * DYC;
        }
        XC = XC + DXC * SX;
        YC = YC + DYC * SY;
        SXprev = SX;
        SYprev = SY;
        EPS = std::sqrt(XC * XC + YC * YC);
        GAM = centreDirection(XC, YC, GAM, DEG);
        ISO = ISO + 1;
    }

    // Results at the operating point
    std::array<double, 17> QK{};
    for (int NKL = 1; NKL <= LKL; ++NKL) {
        const Wedge w = wedge(rec, NKL);
        coefficients::PREDKO(wa.P, wa.H, wa.POM1, wa.POM2, w, DZ, NZ, QK);
    }
    film::KIESZ(wa.H, QK, b1r.FIRW, b2r.ZL, b2r.RBL, b2r.PZ, b2r.KPAR, b2r.REM, LKL, b1i.IFKW);

    const coefficients::PerturbationArrays pert{wa.PS, wa.PS1, wa.RX, wa.RXP,
                                                wa.RY, wa.RYP, wa.POM1};
    for (int NKL = 1; NKL <= LKL; ++NKL) {
        const Wedge w = wedge(rec, NKL);
        const coefficients::WedgeCoefficients cw =
            coefficients::DYNPER(wa.P, wa.H, wa.DHQ, coef, pert, w, DZ, grid, lim, log,
                                 &out.nodeUpdates);
        const double TR = coefficients::TARCIE(wa.P, wa.H, wa.POM2, wa.POM5, w, NZ);
        WYNIK[3] = WYNIK[3] + TR;
        WYNIK[4] = WYNIK[4] + (QK[NKL] + QK[NKL + 12]);
        WYNIK[5] = WYNIK[5] + cw.C11;
        WYNIK[6] = WYNIK[6] + cw.C21;
        WYNIK[7] = WYNIK[7] + cw.C12;
        WYNIK[8] = WYNIK[8] + cw.C22;
        WYNIK[9] = WYNIK[9] + cw.D11;
        WYNIK[10] = WYNIK[10] + cw.D21;
        WYNIK[11] = WYNIK[11] + cw.D12;
        WYNIK[12] = WYNIK[12] + cw.D22;
    }

    out.ISO = ISO;
    out.dyn = dynamics::DYNAMIKA(WYNIK, tra.RG, b2r.SO, tra.KOM, tra.KLA, tra.FIO, tra.RA, tra.RB,
                                 tra.MI, tra.CR, tra.OMEGA, AL4, log);

    double PMAX = 0.0;
    for (int j = 1; j <= NZ; ++j)
        for (int k = 1; k <= b1i.NFIT; ++k)
            if (wa.P(k, j) > PMAX) PMAX = wa.P(k, j);
    double HMIN = 2.0;
    for (int k = 1; k <= b1i.NFIT; ++k)
        if (wa.H(k) < HMIN) HMIN = wa.H(k);
    WYNIK[15] = PMAX;
    WYNIK[16] = HMIN;
    WYNIK[1] = WX;
    WYNIK[2] = WY;

    log.console(report::format(R"~(/, /, 10X, "*****   OBLICZENIA ZAKONCZONO POPRAWNIE     *****")~"));
    return out;
}

}  // namespace talwen::analysis
