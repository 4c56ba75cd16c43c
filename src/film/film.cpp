#include "film/film.hpp"

#include <cmath>

#include "model/constants.hpp"

namespace talwen::film {

void SZCZEL(double EPS, double GAM, double XSW, double YSW, const Wedge& w, Array1& H, Array1& DHQ) {
    const double PI = kPi;
    double EPSW = EPS;
    double GAMW = GAM;

    if (!(XSW == 0.0 && YSW == 0.0)) {
        // The journal seen from the wedge's bore centre: the triangle of the
        // bearing centre, the bore centre and the journal centre.
        const double RW = std::sqrt(XSW * XSW + YSW * YSW);
        double ALW = 0.0;
        if (XSW == 0.0) {
            ALW = YSW > 0.0 ? 0.5 * PI : 1.5 * PI;
        } else {
            const double A = std::atan(std::fabs(YSW / XSW));
            if (XSW > 0.0)
                ALW = YSW >= 0.0 ? A : 2.0 * PI - A;
            else
                ALW = YSW >= 0.0 ? PI - A : PI + A;
        }
        // Rounding can take the radicands slightly below zero when the three
        // centres lie on one line; the geometric answer is then a radicand of 0.
        const double EPSW2 = EPS * EPS + RW * RW - 2.0 * RW * EPS * std::cos(ALW - GAM);
        EPSW = std::sqrt(EPSW2 > 0.0 ? EPSW2 : 0.0);
        const double SW = (EPSW + EPS + RW) * 0.5;
        const double Q = (SW - EPS) * SW;
        double BETW = PI;
        if (Q > 0.0) {
            const double rad = (SW - RW) * (SW - EPSW) / Q;
            BETW = 2.0 * std::atan(std::sqrt(rad > 0.0 ? rad : 0.0));
        }
        if (YSW * std::cos(GAM) > XSW * std::sin(GAM))
            GAMW = PI + ALW + BETW;
        else
            GAMW = PI + ALW - BETW;
    }

    for (int k = w.IFP; k <= w.IFK; ++k) {
        const int c = k - w.IFP;
        const double phi = (c * w.DFI + w.FIP) - GAMW;
        H(k) = 1.0 - EPSW * std::cos(phi);
        DHQ(k) = H(k) >= 0.0 ? EPSW * std::sin(phi) : 0.0;
    }
}

void KIESZ(const Array1& H, std::array<double, 5>& groove, const std::array<double, 5>& FIRW, double ZL,
           double RBL, double PZ, double KPAR, double REM, int LKL, const std::array<int, 5>& IFKW) {
    const double G1 = REM * KPAR;
    const double G2 = 12.0 * ZL * (1.0 - RBL);
    for (int NKL = 1; NKL <= LKL; ++NKL) {
        // Film at the groove's edges: the last line of the wedge before it
        // (cyclically) and the first line of this wedge.
        const double HB = NKL == 1 ? H(IFKW[LKL]) : H(IFKW[NKL - 1]);
        const double HA = NKL == 1 ? H(1) : H(IFKW[NKL - 1] + 1);
        const double W = 0.5 * FIRW[NKL];
        if (W == 0.0) {
            // A groove of no width delivers nothing.
            groove[static_cast<std::size_t>(NKL)] = 0.0;
            continue;
        }
        const double b = G2 / ((HA * HA * HA + HB * HB * HB) * W);
        const double t = W * (HA + HB);
        const double a = G1 / (2.0 * (t * t));
        double q;
        if (a == 0.0)
            q = PZ / b;  // no quadratic loss: the linear law alone
        else
            q = (std::sqrt(b * b + 4.0 * a * PZ) - b) / (2.0 * a);
        groove[static_cast<std::size_t>(NKL)] = 2.0 * q;
    }
}

}  // namespace talwen::film
