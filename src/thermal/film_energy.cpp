#include "thermal/film_energy.hpp"

#include <algorithm>
#include <cmath>

namespace talwen::thermal {

namespace {

// The share of an interval a cell takes around the bore: whole intervals
// inside, the half interval more at both ends (the oil passing there passes
// through the cell beside it); along the axis: half cells at the mid-plane
// (symmetry) and at the edge, whole ones between.
double rowWidth(int k, int first, int last) {
    return 1.0 + (k == first ? 0.5 : 0.0) + (k == last ? 0.5 : 0.0);
}
double lineWidth(int j, int NZ) { return (j == 1 || j == NZ) ? 0.5 : 1.0; }

}  // namespace

FilmHeat solveFilmTemperature(const FilmOfWedge& film, const FilmWalls& walls, Array2& T, double tolerance,
                              int maxSweeps) {
    const Wedge& w = film.w;
    const int NZ = film.NZ, IFP = w.IFP, IFK = w.IFK;
    const int first = IFP + 1, last = IFK - 1;
    const Array1& h = *film.h;
    const Array2& p = *film.p;
    const Array2& mu = *film.mu;
    const double dx = film.R * w.DFI, dy = film.R * film.DZ, U = film.omega * film.R;
    const double rhoCp = film.rhoCp;
    const bool conducting = walls.kind == Walls::Conducting;
    const int rows = T.rows();

    FilmHeat out;
    out.boreHeat = Array1(rows);
    out.boreConductance = Array1(rows);
    out.boreSource = Array1(rows);
    if (last < first || NZ < 2) return out;

    // Flows through the faces [m3/s]: Fx(k, j) leaves row k around the bore
    // (k = IFP .. IFK−1), Fy(k, j) leaves line j towards the edge (j = 1 ..
    // NZ−1), leak(k) leaves the edge cell of row k out of the bearing.
    // couette(k, j): U h/2 over the width of face Fx(k, j).
    Array2 Fx(rows, NZ), Fy(rows, NZ), couette(rows, NZ), theta(rows, NZ);
    Array1 leak(rows);
    auto poiseuille = [](double hf, double muf, double dp, double step) {
        return -(hf * hf * hf) / (12.0 * muf) * dp / step;
    };
    auto faceX = [&](int k, int j) {
        const double hf = 0.5 * (h(k) + h(k + 1)), muf = 0.5 * (mu(k, j) + mu(k + 1, j));
        const double width = lineWidth(j, NZ) * dy;
        couette(k, j) = 0.5 * U * hf * width;
        return couette(k, j) + poiseuille(hf, muf, p(k + 1, j) - p(k, j), dx) * width;
    };
    for (int j = 1; j <= NZ; ++j) {
        const bool ruptured = p(IFP, j) == 0.0 && p(IFP + 1, j) == 0.0;
        Fx(IFP, j) = faceX(IFP, j);
        if (ruptured) Fx(IFP, j) = couette(IFP, j);  // the inlet brings a full film
    }
    for (int k = first; k <= last; ++k) {
        const double width = dx;
        for (int j = 1; j <= NZ - 1; ++j) {
            const double muf = 0.5 * (mu(k, j) + mu(k, j + 1));
            const bool ruptured = p(k, j) == 0.0 && p(k, j + 1) == 0.0;
            Fy(k, j) = ruptured ? 0.0 : poiseuille(h(k), muf, p(k, j + 1) - p(k, j), dy) * width;
        }
        for (int j = 1; j <= NZ - 1; ++j) {
            Fx(k, j) = faceX(k, j);
            theta(k, j) = 1.0;
            if (p(k, j) == 0.0 && p(k + 1, j) == 0.0) {
                // a streamer passes on what reaches it
                const double in = Fx(k - 1, j) + (j > 1 ? Fy(k, j - 1) : 0.0) - Fy(k, j);
                Fx(k, j) = std::max(in, 0.0);
                theta(k, j) = couette(k, j) > 0.0 ? std::min(Fx(k, j) / couette(k, j), 1.0) : 0.0;
            }
        }
        // The edge cell passes on around the bore at most its Couette flow
        // (the pressure is ambient along the edge) and lets the rest out;
        // beside a ruptured film it passes on all it gets.
        faceX(k, NZ);
        const double in = std::max(Fx(k - 1, NZ) + Fy(k, NZ - 1), 0.0);
        Fx(k, NZ) = p(k, NZ - 1) == 0.0 ? in : std::min(in, couette(k, NZ));
        leak(k) = in - Fx(k, NZ);
        theta(k, NZ) = couette(k, NZ) > 0.0 ? std::min(Fx(k, NZ) / couette(k, NZ), 1.0) : 0.0;
    }

    // Heat made in each cell and the conductance to the walls [W, W/K].
    Array2 source(rows, NZ), wall(rows, NZ);
    for (int k = first; k <= last; ++k)
        for (int j = 1; j <= NZ; ++j) {
            const double area = rowWidth(k, first, last) * dx * lineWidth(j, NZ) * dy;
            const double dpx = (p(k + 1, j) - p(k - 1, j)) / (2.0 * dx);
            const double dpy = j == 1 ? 0.0 : j == NZ ? (p(k, j) - p(k, j - 1)) / dy : (p(k, j + 1) - p(k, j - 1)) / (2.0 * dy);
            const double hk = h(k), m = mu(k, j);
            source(k, j) = theta(k, j) * area * (m * U * U / hk + hk * hk * hk / (12.0 * m) * (dpx * dpx + dpy * dpy));
            wall(k, j) = conducting ? theta(k, j) * area * film.conductivity / hk : 0.0;
        }

    auto bore = [&](int k) { return conducting ? (*walls.bore)(k) : 0.0; };
    const double TJ = conducting ? walls.journal : 0.0;
    for (int k = first; k <= IFK; ++k)
        for (int j = 1; j <= NZ; ++j)
            if (!std::isfinite(T(k, j))) T(k, j) = T(IFP, j);

    for (out.sweeps = 1; out.sweeps <= maxSweeps; ++out.sweeps) {
        double change = 0.0;
        for (int k = first; k <= last; ++k)
            for (int j = 1; j <= NZ; ++j) {
                double flow = 0.0, carried = 0.0;
                auto enter = [&](double F, double from) {
                    flow += F;
                    carried += F * from;
                };
                if (Fx(k - 1, j) > 0.0) enter(Fx(k - 1, j), T(k - 1, j));
                if (Fx(k, j) < 0.0) enter(-Fx(k, j), k + 1 == IFK ? T(IFP, j) : T(k + 1, j));
                if (j > 1 && Fy(k, j - 1) > 0.0) enter(Fy(k, j - 1), T(k, j - 1));
                if (j < NZ && Fy(k, j) < 0.0) enter(-Fy(k, j), T(k, j + 1));
                const double g = wall(k, j);
                const double denominator = rhoCp * flow + 12.0 * g;
                double next;
                if (denominator > 0.0) {
                    next = (rhoCp * carried + source(k, j) + 6.0 * g * (TJ + bore(k))) / denominator;
                } else {
                    // nothing enters (a cell the flows only leave): the oil of the row before, warmed
                    const double leaving = std::max(Fx(k, j), 0.0) + (j < NZ ? std::max(Fy(k, j), 0.0) : leak(k));
                    next = T(k - 1, j) + (leaving > 0.0 ? source(k, j) / (rhoCp * leaving) : 0.0);
                }
                change = std::max(change, std::fabs(next - T(k, j)));
                T(k, j) = next;
            }
        if (!(change > tolerance)) {
            out.converged = change == change;
            break;
        }
    }
    out.sweeps = std::min(out.sweeps, maxSweeps);

    // The trailing row shows what leaves there.
    for (int j = 1; j <= NZ; ++j) T(IFK, j) = Fx(last, j) >= 0.0 ? T(last, j) : T(IFP, j);

    // Totals.
    double outT = 0.0, sideT = 0.0;
    for (int j = 1; j <= NZ; ++j) {
        out.inflow += Fx(IFP, j);
        out.outflow += Fx(last, j);
        outT += Fx(last, j) * (Fx(last, j) >= 0.0 ? T(last, j) : T(IFP, j));
        const double in = Fx(IFP, j);
        out.enthalpyOut -= rhoCp * in * (in >= 0.0 ? T(IFP, j) : T(first, j));
    }
    out.enthalpyOut += rhoCp * outT;
    out.outflowTemperature = out.outflow != 0.0 ? outT / out.outflow : T(IFP, 1);
    for (int k = first; k <= last; ++k) {
        out.sideLeakage += leak(k);
        sideT += leak(k) * T(k, NZ);
        for (int j = 1; j <= NZ; ++j) {
            const double g = wall(k, j);
            out.dissipation += source(k, j);
            out.boreConductance(k) += 4.0 * g;
            out.boreSource(k) += g * (6.0 * T(k, j) - 2.0 * TJ);
            out.journalConductance += 4.0 * g;
            out.journalSource += g * (6.0 * T(k, j) - 2.0 * bore(k));
        }
        out.boreHeat(k) = out.boreSource(k) - out.boreConductance(k) * bore(k);
        out.toBush += out.boreHeat(k);
    }
    out.enthalpyOut += rhoCp * sideT;
    out.sideTemperature = out.sideLeakage != 0.0 ? sideT / out.sideLeakage : T(IFP, 1);
    out.toJournal = out.journalSource - out.journalConductance * TJ;
    return out;
}

}  // namespace talwen::thermal
