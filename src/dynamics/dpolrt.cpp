#include "dynamics/dpolrt.hpp"

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <utility>

namespace talwen::dynamics {

namespace {

// Starting point of the first start; each further start rotates it and
// scales it by ten. Single-precision values of 0.00500101 and 0.01000101.
constexpr double kX0Start = 0.0050010099075734615;
constexpr double kY0Start = 0.01000101026147604;
constexpr int kMaxIterations = 500;
constexpr int kMaxStarts = 5;
constexpr int kMaxDegree = 36;

Outcome notFound(int IER) {
    Outcome o;
    o.status = Status::RootsNotFound;
    o.code = IER;
    return o;
}

enum class Newton { Converged, ZeroConstant, FlatDerivative, Exhausted };

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Newton's iteration on the polynomial XR(1 .. n+1) (highest power first,
// 0-based storage) from z = x + i·y.
Newton iterate(std::span<const double> XR, int n, double& x, double& y) {
    int ict = 0;
    for (;;) {
        double U = XR[at(n)];
        if (U == 0.0) return Newton::ZeroConstant;
        double V = 0.0, UX = 0.0, UY = 0.0;
        double XT = 1.0, YT = 0.0;  // z^(j-1)
        for (int j = 1; j <= n; ++j) {
            const double a = XR[at(n - j)];
            const double XT2 = x * XT - y * YT;  // z^j = z·z^(j-1)
            const double YT2 = x * YT + y * XT;
            U = U + a * XT2;
            V = V + a * YT2;
            const double fj = j;
            UX = UX + fj * a * XT;
            UY = UY - fj * a * YT;
            XT = XT2;
            YT = YT2;
        }
        const double S = UX * UX + UY * UY;
        if (S == 0.0) return Newton::FlatDerivative;
        const double DX = (V * UY - U * UX) / S;
        x = x + DX;
        const double DY = -(U * UY + V * UX) / S;
        y = y + DY;
        if (std::fabs(DY) + std::fabs(DX) < 1.0e-12) return Newton::Converged;
        ++ict;
        if (ict >= kMaxIterations) return Newton::Exhausted;
    }
}

}  // namespace

Outcome DPOLRT(std::span<double> XW, std::span<double> XR, int M, std::span<double> RR, std::span<double> RI) {
    if (M < 0) return notFound(1);
    const std::size_t ncoef = at(M) + 1;
    if (XW.size() < ncoef) throw std::invalid_argument("DPOLRT: XW shorter than M + 1");
    if (XW[at(M)] == 0.0) return notFound(4);
    if (M < 1) return notFound(1);
    if (M > kMaxDegree) return notFound(2);
    if (XR.size() < ncoef || RR.size() < at(M) || RI.size() < at(M))
        throw std::invalid_argument("DPOLRT: work or root arrays shorter than the degree");

    // Working copy in descending powers.
    for (int l = 1; l <= M + 1; ++l) XR[at(M + 1 - l)] = XW[at(l - 1)];

    int n = M;        // degree of the working polynomial
    int nfull = M;    // degree of the full polynomial (less the roots at zero)
    int c = M + 1;    // coefficients exchanged for refinement
    int slot = 0;     // next free root entry

    // Puts the full polynomial into XR (descending) and the working one into
    // the top of XW, or back again.
    auto exchange = [&] {
        for (int l = 1; l <= c; ++l) std::swap(XW[at(M + 1 - l)], XR[at(l - 1)]);
        std::swap(n, nfull);
    };

    double x = 0.0, y = 0.0;
    while (n > 0) {
        double x0 = kX0Start, y0 = kY0Start;
        int starts = 0;
        bool zeroRoot = false;
        for (;;) {
            const double t = x0;
            x0 = -10.0 * y0;
            y0 = -10.0 * t;
            x = x0;
            y = y0;
            ++starts;
            const Newton first = iterate(XR, n, x, y);
            if (first == Newton::ZeroConstant) {
                // z = 0 is a root; the full polynomial loses it as well.
                x = 0.0;
                --nfull;
                --c;
                zeroRoot = true;
                break;
            }
            // A vanishing derivative abandons the start without testing the
            // limit of starts, which is tested only after a start has used
            // up its iterations.
            if (first == Newton::FlatDerivative) continue;
            if (first == Newton::Exhausted) {
                if (starts < kMaxStarts) continue;
                return notFound(3);
            }
            // Converged on the working polynomial: refine on the full one.
            const double xp = x, yp = y;
            exchange();
            const Newton refined = iterate(XR, n, x, y);
            if (refined == Newton::FlatDerivative || refined == Newton::ZeroConstant) {
                // Refinement impossible: keep the root found before it.
                x = xp;
                y = yp;
            }
            exchange();
            break;
        }

        // Classification and deflation of the working polynomial.
        double b = 0.0, q = 0.0;
        bool pair = false;
        if (zeroRoot || std::fabs(y) < 1.0e-10 * std::fabs(x)) {
            y = 0.0;
            b = x;
            q = 0.0;
            n = n - 1;
        } else {
            b = x + x;
            q = x * x + y * y;
            n = n - 2;
            pair = true;
        }
        XR[1] = XR[1] + b * XR[0];
        for (int l = 2; l <= n; ++l)
            XR[at(l)] = XR[at(l)] + b * XR[at(l - 1)] - q * XR[at(l - 2)];

        if (slot < M) {
            RR[at(slot)] = x;
            RI[at(slot)] = y;
            ++slot;
        }
        if (pair && slot < M) {
            RR[at(slot)] = x;
            RI[at(slot)] = -y;
            ++slot;
        }
    }
    return Outcome{};
}

}  // namespace talwen::dynamics
