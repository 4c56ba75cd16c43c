#include "dynamics/linset.hpp"

#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace talwen::dynamics {

namespace {

constexpr int kRows = 4;  // row dimension of the stored matrix

Outcome singular() {
    Outcome o;
    o.status = Status::SingularSystem;
    return o;
}

}  // namespace

Outcome LINSET(int N, int M, std::span<double> A, std::span<double> X) {
    if (N < 1 || N > kRows || M < N + 1 || A.size() < static_cast<std::size_t>(kRows * M) ||
        X.size() < static_cast<std::size_t>(N))
        throw std::invalid_argument("LINSET: matrix or solution shorter than N, M need");

    auto a = [&](int i, int j) -> double& {
        return A[static_cast<std::size_t>((j - 1) * kRows + (i - 1))];
    };

    // Each row scaled to a coefficient part of unit length, right-hand side
    // included.
    for (int i = 1; i <= N; ++i) {
        double UM = 0.0;
        for (int j = 1; j <= N; ++j) UM = UM + a(i, j) * a(i, j);
        if (UM == 0.0) {
            return singular();
        }
        const double f = 1.0 / std::sqrt(UM);
        for (int j = 1; j <= M; ++j) a(i, j) = a(i, j) * f;
    }

    for (int K = 1; K <= N; ++K) {
        // Largest |A(i, K)| below the diagonal; on a tie the upper row stays.
        int L = 0;
        double best = 0.0;
        for (int i = K; i <= N; ++i) {
            if (std::fabs(a(i, K)) > best) {
                best = std::fabs(a(i, K));
                L = i;
            }
        }
        if (L == 0) {
            bool allZero = true;
            for (int i = K; i <= N; ++i) allZero = allZero && a(i, K) == 0.0;
            // A column of zeros has no pivot: the system is singular.
            if (allZero) {
                return singular();
            }
            // Only NaN entries here: carry on with the diagonal row so that
            // the solution shows them.
            L = K;
        }
        const double R = 1.0 / a(L, K);
        for (int j = K; j <= M; ++j) {
            const double T = a(L, j);
            a(L, j) = a(K, j);
            a(K, j) = T * R;
        }
        for (int i = K + 1; i <= N; ++i) {
            const double F = a(i, K);
            for (int j = K + 1; j <= M; ++j) a(i, j) = a(i, j) - F * a(K, j);
        }
    }

    // Back substitution; the diagonal is 1.
    for (int i = N - 1; i >= 1; --i)
        for (int j = i + 1; j <= N; ++j) a(i, M) = a(i, M) - a(i, j) * a(j, M);

    for (int i = 1; i <= N; ++i) X[static_cast<std::size_t>(i - 1)] = a(i, M);
    return Outcome{};
}

}  // namespace talwen::dynamics
