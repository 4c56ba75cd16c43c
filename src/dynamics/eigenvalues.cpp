#include "dynamics/eigenvalues.hpp"

#include <algorithm>
#include <cmath>

namespace talwen::dynamics {

namespace {

// 1-based view of an n × n matrix stored by rows.
struct View {
    // Elements are stored row-major, and (i, j) is 1-based.
    std::vector<double>& a;
    int n;
    double& operator()(int i, int j) { return a[static_cast<std::size_t>((i - 1) * n + (j - 1))]; }
};

// A sign of zero counts as positive.
double withSign(double magnitude, double sign) { return sign >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude); }

// Scales rows and columns by powers of 2 (exact) until each row and its
// column have norms of one size: the eigenvalues stay, the rounding of
// badly scaled matrices (metres against radians) falls.
void balance(View A) {
    // Loops until one full pass applies no scaling. Rows or columns whose off-diagonal norm is
    // zero are skipped, since no power of 2 can even them.
    const int n = A.n;
    bool done = false;
    while (!done) {
        done = true;
        for (int i = 1; i <= n; ++i) {
            double r = 0.0, c = 0.0;
            for (int j = 1; j <= n; ++j) {
                if (j == i) continue;
                c += std::fabs(A(j, i));
                r += std::fabs(A(i, j));
            }
            if (c == 0.0 || r == 0.0) continue;
            // Finds f so that the column norm times f and the row norm divided by f come within a
            // factor of about 2 of each other. c moves by 4 while f moves by 2 because the test
            // compares c·f² with r. For example, c = 1 and r = 16 give f = 4.
            double g = r / 2.0, f = 1.0;
            const double s = c + r;
            while (c < g) {
                f *= 2.0;
                c *= 4.0;
            }
            g = r * 2.0;
            while (c > g) {
                f /= 2.0;
                c /= 4.0;
            }
            // The scaling is applied only when it cuts the summed norm to below 95% of what it
            // was, and this is what ends the loop. In the example, (16 + 16)/4 = 8, which is below
            // 0.95·17, so the row is scaled by 1/4 and the column by 4.
            if ((c + r) / f < 0.95 * s) {
                done = false;
                g = 1.0 / f;
                for (int j = 1; j <= n; ++j) A(i, j) *= g;
                for (int j = 1; j <= n; ++j) A(j, i) *= f;
            }
        }
    }
}

// Upper Hessenberg form by Gaussian elimination with row pivoting, each step
// a similarity transformation.
void hessenberg(View A) {
    const int n = A.n;
    // Step m clears column m − 1 below the subdiagonal. It uses the element of largest magnitude
    // at or below row m as its pivot.
    for (int m = 2; m < n; ++m) {
        double x = 0.0;
        int i = m;
        for (int j = m; j <= n; ++j) {
            if (std::fabs(A(j, m - 1)) > std::fabs(x)) {
                x = A(j, m - 1);
                i = j;
            }
        }
        // The row swap is matched by a column swap so that the eigenvalues are kept.
        if (i != m) {
            for (int j = m - 1; j <= n; ++j) std::swap(A(i, j), A(m, j));
            for (int j = 1; j <= n; ++j) std::swap(A(j, i), A(j, m));
        }
        // If the column is already zero below the diagonal, there is nothing to eliminate.
        if (x == 0.0) continue;
        for (i = m + 1; i <= n; ++i) {
            double y = A(i, m - 1);
            if (y == 0.0) continue;
            y /= x;
            // The multiplier is parked in the eliminated slot and cleared at the end. The column
            // update below applies the inverse of the row operation, which keeps the
            // transformation a similarity.
            A(i, m - 1) = y;
            for (int j = m; j <= n; ++j) A(i, j) -= y * A(m, j);
            for (int j = 1; j <= n; ++j) A(j, m) += y * A(j, i);
        }
    }
    // Clears the parked multipliers so that only the Hessenberg part remains.
    for (int i = 3; i <= n; ++i)
        for (int j = 1; j <= i - 2; ++j) A(i, j) = 0.0;
}

// The eigenvalues of an upper Hessenberg matrix by the shifted QR
// iteration with Francis' double shift (exceptional shifts after 10 and 20
// sweeps without deflation).
bool hessenbergQR(View a, std::vector<std::complex<double>>& out) {
    const int n = a.n;
    std::vector<double> wr(static_cast<std::size_t>(n + 1)), wi(static_cast<std::size_t>(n + 1));
    double anorm = 0.0;
    // anorm is the norm of the Hessenberg part. It stands in as the scale when both diagonal
    // neighbours are zero.
    for (int i = 1; i <= n; ++i)
        for (int j = std::max(i - 1, 1); j <= n; ++j) anorm += std::fabs(a(i, j));
    int nn = n;
    double t = 0.0;
    bool converged = true;
    while (nn >= 1) {
        int its = 0, l = 1;
        do {
            // Looks for the lowest subdiagonal element that is negligible, meaning that adding it
            // to its diagonal neighbours does not change their sum. Row l then starts an unreduced
            // block.
            for (l = nn; l >= 2; --l) {
                double s = std::fabs(a(l - 1, l - 1)) + std::fabs(a(l, l));
                if (s == 0.0) s = anorm;
                if (std::fabs(a(l, l - 1)) + s == s) {
                    a(l, l - 1) = 0.0;
                    break;
                }
            }
            double x = a(nn, nn);
            if (l == nn) {
                // t is the total of the exceptional shifts taken off the diagonal so far, so it is
                // added back to every eigenvalue.
                wr[static_cast<std::size_t>(nn)] = x + t;
                wi[static_cast<std::size_t>(nn)] = 0.0;
                --nn;
            } else {
                double y = a(nn - 1, nn - 1);
                double w = a(nn, nn - 1) * a(nn - 1, nn);
                // A 2 × 2 block is left at the bottom, and its two eigenvalues are x + t + p ±
                // sqrt(q).
                if (l == nn - 1) {
                    const double p = 0.5 * (y - x);
                    const double q = p * p + w;
                    double z = std::sqrt(std::fabs(q));
                    x += t;
                    const auto N = static_cast<std::size_t>(nn);
                    if (q >= 0.0) {
                        // Adding sqrt(|q|) with the sign of p avoids cancellation. The second real
                        // root comes from the product of the pair, x − w/z, unless z is zero, in
                        // which case both stay equal.
                        z = p + withSign(z, p);
                        wr[N - 1] = wr[N] = x + z;
                        if (z != 0.0) wr[N] = x - w / z;
                        wi[N - 1] = wi[N] = 0.0;
                    } else {
                        // A negative q gives a complex pair x + p ± i·sqrt(−q).
                        wr[N - 1] = wr[N] = x + p;
                        wi[N] = z;
                        wi[N - 1] = -z;
                    }
                    nn -= 2;
                } else {
                    // After 60 sweeps without a deflation the iteration stops. The remaining
                    // diagonal entries are reported as real values, and the result is marked as
                    // not converged.
                    if (its == 60) {
                        converged = false;
                        // what is left is not resolved: its diagonal stands for it
                        for (int i = 1; i <= nn; ++i) {
                            wr[static_cast<std::size_t>(i)] = a(i, i) + t;
                            wi[static_cast<std::size_t>(i)] = 0.0;
                        }
                        nn = 0;
                        break;
                    }
                    // At sweep counts 10, 20 and 40 an exceptional shift is taken, built from the
                    // last two subdiagonal magnitudes, to break out of a stalled cycle.
                    if (its == 10 || its == 20 || its == 40) {
                        t += x;
                        for (int i = 1; i <= nn; ++i) a(i, i) -= x;
                        const double s = std::fabs(a(nn, nn - 1)) + std::fabs(a(nn - 1, nn - 2));
                        y = x = 0.75 * s;
                        w = -0.4375 * s * s;
                    }
                    ++its;
                    // Searches upward for the row m at which the double-shift bulge can start.
                    // That is where the product of the subdiagonal with the first column of the
                    // shifted matrix is negligible, or at l.
                    int m = nn - 2;
                    double p = 0, q = 0, r = 0, z = 0;
                    for (; m >= l; --m) {
                        z = a(m, m);
                        r = x - z;
                        double s = y - z;
                        p = (r * s - w) / a(m + 1, m) + a(m, m + 1);
                        q = a(m + 1, m + 1) - z - r - s;
                        r = a(m + 2, m + 1);
                        s = std::fabs(p) + std::fabs(q) + std::fabs(r);
                        p /= s;
                        q /= s;
                        r /= s;
                        if (m == l) break;
                        const double u = std::fabs(a(m, m - 1)) * (std::fabs(q) + std::fabs(r));
                        const double v = std::fabs(p) * (std::fabs(a(m - 1, m - 1)) + std::fabs(z) + std::fabs(a(m + 1, m + 1)));
                        if (u + v == v) break;
                    }
                    // Clears the entries below the subdiagonal that the previous sweep left as
                    // scratch.
                    for (int i = m + 2; i <= nn; ++i) {
                        a(i, i - 2) = 0.0;
                        if (i != m + 2) a(i, i - 3) = 0.0;
                    }
                    // Chases the bulge down the block with reflections over three rows, or over
                    // two rows at the last step, applying each one from the left and then from the
                    // right.
                    for (int k = m; k <= nn - 1; ++k) {
                        if (k != m) {
                            p = a(k, k - 1);
                            q = a(k + 1, k - 1);
                            r = 0.0;
                            if (k != nn - 1) r = a(k + 2, k - 1);
                            x = std::fabs(p) + std::fabs(q) + std::fabs(r);
                            if (x != 0.0) {
                                p /= x;
                                q /= x;
                                r /= x;
                            }
                        }
                        const double s = withSign(std::sqrt(p * p + q * q + r * r), p);
                        // A zero reflection vector leaves the matrix unchanged at this step.
                        if (s == 0.0) continue;
                        if (k == m) {
                            if (l != m) a(k, k - 1) = -a(k, k - 1);
                        } else {
                            a(k, k - 1) = -s * x;
                        }
                        p += s;
                        x = p / s;
                        y = q / s;
                        z = r / s;
                        q /= p;
                        r /= p;
                        for (int j = k; j <= nn; ++j) {
                            p = a(k, j) + q * a(k + 1, j);
                            if (k != nn - 1) {
                                p += r * a(k + 2, j);
                                a(k + 2, j) -= p * z;
                            }
                            a(k + 1, j) -= p * y;
                            a(k, j) -= p * x;
                        }
                        const int mmin = nn < k + 3 ? nn : k + 3;
                        // The right-hand update stops at row k + 3, because below that the columns
                        // are still zero in Hessenberg form.
                        for (int i = l; i <= mmin; ++i) {
                            p = x * a(i, k) + y * a(i, k + 1);
                            if (k != nn - 1) {
                                p += z * a(i, k + 2);
                                a(i, k + 2) -= p * r;
                            }
                            a(i, k + 1) -= p * q;
                            a(i, k) -= p;
                        }
                    }
                }
            }
        } while (nn >= 1 && l < nn - 1);
    }
    // Eigenvalues come out in order of their diagonal position, not in the order they were found.
    for (int i = 1; i <= n; ++i)
        out.emplace_back(wr[static_cast<std::size_t>(i)], wi[static_cast<std::size_t>(i)]);
    return converged;
}

}  // namespace

// The matrix is taken by value, so the caller's copy is not changed. a must hold n·n elements
// stored by rows, and a non-positive n returns with no eigenvalues.
Eigenvalues eigenvalues(std::vector<double> a, int n) {
    Eigenvalues e;
    if (n <= 0) return e;
    View A{a, n};
    balance(A);
    hessenberg(A);
    e.converged = hessenbergQR(A, e.values);
    return e;
}

}  // namespace talwen::dynamics
