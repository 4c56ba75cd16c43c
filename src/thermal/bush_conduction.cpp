/*
 * Solves the steady bush temperature by point over-relaxation on a ring-major grid of rings ×
 * cells. The conductances between neighbouring nodes are computed per ring before sweeping. The
 * bore ring takes the film's heat, which is linear in its temperature, as an implicit source and
 * diagonal term, and the back ring exchanges heat with ambient. When the sweeps end, the heat
 * leaving at the back is summed.
 */
#include "thermal/bush_conduction.hpp"

#include <algorithm>
#include <cmath>

namespace talwen::thermal {

BushTemperature solveBush(const Bush& b, const BoreHeat& heat, const std::vector<double>& start, double tolerance,
                          int maxSweeps) {
    const int N = b.cells, Nr = b.rings;
    const double pi = 3.14159265358979323846;
    const double dth = 2.0 * pi / N, dr = (b.outerRadius - b.boreRadius) / (Nr - 1);
    BushTemperature out;
    // The start field is used only when its size is exactly cells × rings; otherwise every node
    // starts at ambient.
    out.T = start.size() == static_cast<std::size_t>(N * Nr) ? start
                                                             : std::vector<double>(static_cast<std::size_t>(N * Nr), b.ambient);
    auto at = [&](int ring, int cell) -> double& { return out.T[static_cast<std::size_t>(ring * N + cell)]; };
    std::vector<double> radial(static_cast<std::size_t>(Nr), 0.0), around(static_cast<std::size_t>(Nr), 0.0);
    for (int i = 0; i < Nr; ++i) {
        const double r = b.boreRadius + i * dr;
        // The radial conductance between rings i and i+1 goes through the face at r + dr/2, with
        // area equal to that arc times the length. The last ring has no outer neighbour.
        if (i + 1 < Nr) radial[static_cast<std::size_t>(i)] = b.conductivity * (r + 0.5 * dr) * dth * b.length / dr;
        // The bore and back rings are half cells radially, so their circumferential faces are only
        // dr/2 tall.
        const double extent = (i == 0 || i == Nr - 1) ? 0.5 * dr : dr;
        around[static_cast<std::size_t>(i)] = b.conductivity * extent * b.length / (r * dth);
    }
    const double back = b.outerCoefficient * b.outerRadius * dth * b.length;
    const double omega = 1.9;
    for (out.sweeps = 1; out.sweeps <= maxSweeps; ++out.sweeps) {
        double change = 0.0;
        for (int i = 0; i < Nr; ++i)
            for (int c = 0; c < N; ++c) {
                const double Ga = around[static_cast<std::size_t>(i)];
                // The angle is periodic: with N = 4, cell 0's neighbours are cells 3 and 1.
                double sum = Ga * (at(i, (c + N - 1) % N) + at(i, (c + 1) % N)), diag = 2.0 * Ga;
                if (i > 0) {
                    sum += radial[static_cast<std::size_t>(i - 1)] * at(i - 1, c);
                    diag += radial[static_cast<std::size_t>(i - 1)];
                }
                if (i + 1 < Nr) {
                    sum += radial[static_cast<std::size_t>(i)] * at(i + 1, c);
                    diag += radial[static_cast<std::size_t>(i)];
                }
                if (i == 0) {
                    sum += heat.source[static_cast<std::size_t>(c)];
                    diag += heat.conductance[static_cast<std::size_t>(c)];
                }
                if (i == Nr - 1) {
                    sum += back * b.ambient;
                    diag += back;
                }
                const double old = at(i, c);
                // This is an in-place update with a fixed ω = 1.9, so nodes already swept feed
                // their new values into later nodes.
                const double next = old + omega * (sum / diag - old);
                change = std::max(change, std::fabs(next - old));
                at(i, c) = next;
            }
        if (!(change > tolerance)) {
            out.converged = change == change;
            break;
        }
    }
    // A loop that runs out without converging leaves sweeps at maxSweeps + 1, and this brings it
    // back to maxSweeps.
    out.sweeps = std::min(out.sweeps, maxSweeps);
    for (int c = 0; c < N; ++c) out.toBack += back * (at(Nr - 1, c) - b.ambient);
    return out;
}

}  // namespace talwen::thermal
