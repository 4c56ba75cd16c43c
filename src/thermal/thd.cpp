/*
 * Solves the thermohydrodynamic state of the bearing by alternating two frozen problems. With the
 * viscosity field held fixed, Newton steps on the journal centre balance the film force against
 * the load. At that position, each wedge's film temperature is solved, bush and journal
 * temperatures are updated from the film's wall heats, and the viscosity is recomputed from an
 * under-relaxed temperature. Bearing owns every grid array and carries the pressure, the
 * temperatures and the previous step's wedge flows from one outer step to the next. solveThd
 * repeats this until the film temperature settles, then reports the force and temperatures.
 */
#include "thermal/thd.hpp"

#include <algorithm>
#include <cmath>

#include "film/film.hpp"
#include "model/constants.hpp"
#include "model/derived.hpp"
#include "model/events.hpp"
#include "pressure/variable_viscosity.hpp"
#include "thermal/bush_conduction.hpp"

namespace talwen::thermal {

namespace {

// Everything one state needs, on the global grid.
class Bearing {
public:
    // The data set is made isothermal at the supply viscosity so that derive gives the scales. The
    // field M_ then carries the temperature dependence relative to those scales.
    Bearing(const DataSet& ds, const Lubricant& oil, const ThdSettings& s) : oil_(oil), s_(s) {
        DataSet iso = ds;
        iso.ILEP = 0;
        iso.ETA = oil.viscosity(s.supplyTemperature);
        d_ = derive(iso);
        NZ_ = d_.grid.axialLines;
        const int N = d_.grid.totalLines;
        H_ = Array1(N);
        DHQ_ = Array1(N);
        h_ = Array1(N);
        POM1_ = Array1(d_.grid.mostLines);
        P_ = Array2(N, NZ_);
        M_ = Array2(N, NZ_);
        T_ = Array2(N, NZ_);
        Tvisc_ = Array2(N, NZ_);
        c_ = pressure::ViscousCoefficients(N, NZ_);
        bore_ = Array1(N);
        // Film, viscosity, bore and journal all start at the supply temperature.
        Tvisc_.fill(s.supplyTemperature);
        T_.fill(s.supplyTemperature);
        bore_.fill(s.supplyTemperature);
        journal_ = s.supplyTemperature;
        R_ = 0.5 * d_.geometry.diameter;
        // An ambient at or below −1e299 counts as unset and falls back to the supply temperature.
        // An outer radius of 0 or less becomes twice the journal radius.
        ambient_ = s.ambient > -1e299 ? s.ambient : s.supplyTemperature;
        bush_ = Bush{R_, s.bushOuterRadius > 0 ? s.bushOuterRadius : 2.0 * R_, d_.geometry.length,
                     s.bushConductivity, s.outerCoefficient, ambient_, s.bushCells, s.bushRings};
        for (int K = 1; K <= d_.geometry.wedgeCount; ++K) {
            const Wedge w = wedge(d_, K);
            for (int j = 1; j <= NZ_ - 1; ++j) P_(w.IFP, j) = P_(w.IFK, j) = d_.supply.pressure;
        }
        viscosityFromTemperature();
    }

    // The film force [F0·AL4 units, as NOSNO sums them] at (EPS, GAM); false
    // when a wedge did not solve.
    bool force(double EPS, double GAM, double& WX, double& WY) {
        // Starts from the groove force and adds each wedge's film force. P_ is solved in place, so
        // each call begins from the previous pressure field.
        WX = d_.supply.grooveForceX;
        WY = d_.supply.grooveForceY;
        for (int K = 1; K <= d_.geometry.wedgeCount; ++K) {
            const Wedge w = wedge(d_, K);
            film::SZCZEL(EPS, GAM, d_.geometry.boreX[static_cast<std::size_t>(K)],
                         d_.geometry.boreY[static_cast<std::size_t>(K)], w, H_, DHQ_);
            const pressure::SolverLimits lim{d_.geometry.lengthRatio, d_.limits.sweepLimit, d_.limits.tolerance, NZ_};
            const double DZ = d_.geometry.lengthRatio / (NZ_ - 1);
            double WXL = 0, WYL = 0;
            EventLog events;
            // Any wedge that fails makes the whole force unusable, and the sums are abandoned.
            if (!pressure::solveViscous(H_, DHQ_, M_, c_, POM1_, w, DZ, lim, P_, WXL, WYL, events).completed())
                return false;
            WX += WXL;
            WY += WYL;
        }
        return std::isfinite(WX) && std::isfinite(WY);
    }

    // Newton steps on the journal centre (x, y) [CR] at the frozen viscosity.
    bool balance(double& EPS, double& GAM, std::string& reason) {
        const double AL4 = d_.geometry.fourLengthRatio, SOZ = d_.scales.loadNumber;
        const double LX = SOZ * std::cos(d_.scales.loadDirection), LY = SOZ * std::sin(d_.scales.loadDirection);
        // Newton works in Cartesian coordinates [CR], which avoids the angle's wrap-around. EPS
        // and GAM change only on success.
        double x = EPS * std::cos(GAM), y = EPS * std::sin(GAM);
        auto residual = [&](double px, double py, double& ex, double& ey) {
            double WX = 0, WY = 0;
            if (!force(std::hypot(px, py), std::atan2(py, px), WX, WY)) return false;
            // WX and WY are in F0·AL4 units, so dividing by AL4 gives the residual in the units of
            // the load number.
            ex = LX + WX / AL4;
            ey = LY + WY / AL4;
            return true;
        };
        for (int it = 0; it < 60; ++it) {
            double ex = 0, ey = 0;
            if (!residual(x, y, ex, ey)) {
                reason = "a pressure solve did not converge";
                return false;
            }
            if (std::fabs(ex) < SOZ * d_.limits.equilibriumTolerance && std::fabs(ey) < SOZ * d_.limits.equilibriumTolerance) {
                EPS = std::hypot(x, y);
                GAM = std::atan2(y, x);
                return true;
            }
            // The Jacobian comes from forward differences. Each Newton step costs three force
            // evaluations, each a pressure solve of every wedge.
            const double step = 1e-4;
            double exx = 0, eyx = 0, exy = 0, eyy = 0;
            if (!residual(x + step, y, exx, eyx) || !residual(x, y + step, exy, eyy)) {
                reason = "a pressure solve did not converge";
                return false;
            }
            const double a = (exx - ex) / step, b = (exy - ex) / step, c = (eyx - ey) / step, dd = (eyy - ey) / step;
            const double det = a * dd - b * c;
            if (!(std::fabs(det) > 0)) {
                reason = "the force balance has a singular Jacobian";
                return false;
            }
            // Solves J·(dx, dy) = −(ex, ey) by Cramer's rule.
            double dx = -(dd * ex - b * ey) / det, dy = -(-c * ex + a * ey) / det;
            // keep the journal inside the bore: at most halfway to the wall each step
            const double room = 0.5 * (0.98 - std::hypot(x, y));
            const double len = std::hypot(dx, dy);
            if (len > std::max(room, 1e-3)) {
                dx *= std::max(room, 1e-3) / len;
                dy *= std::max(room, 1e-3) / len;
            }
            x += dx;
            y += dy;
        }
        reason = "no force balance within 60 Newton steps";
        return false;
    }

    // One outer step at (EPS, GAM): film temperatures, bush, journal; returns
    // the largest change of the film temperature.
    double heat(double EPS, double GAM, ThdState& out) {
        double WX = 0, WY = 0;
        // The pressure solve runs again at the position balance found; only the side effect on P_
        // matters here, not the force.
        force(EPS, GAM, WX, WY);  // the pressure field of this position
        const double P0 = d_.scales.pressure, C = d_.geometry.clearance;
        Array2 p(P_.rows(), NZ_), mu(P_.rows(), NZ_);
        for (int k = 1; k <= P_.rows(); ++k)
            for (int j = 1; j <= NZ_; ++j) {
                // Pressure and viscosity are converted to Pa and Pa s, because the film energy
                // solve works in SI units.
                p(k, j) = P0 * P_(k, j);
                mu(k, j) = M_(k, j) * d_.scales.viscosity;
            }
        const int LKL = d_.geometry.wedgeCount;
        std::vector<FilmHeat> heats(static_cast<std::size_t>(LKL + 1));
        double side = 0.0, dissipation = 0.0;
        Array2 Tnew = T_;
        for (int K = 1; K <= LKL; ++K) {
            const Wedge w = wedge(d_, K);
            film::SZCZEL(EPS, GAM, d_.geometry.boreX[static_cast<std::size_t>(K)],
                         d_.geometry.boreY[static_cast<std::size_t>(K)], w, H_, DHQ_);
            for (int k = w.IFP; k <= w.IFK; ++k) h_(k) = C * H_(k);
            // mixing at the groove in front: the wedge before is the last one for wedge 1
            const int before = K == 1 ? LKL : K - 1;
            // Mixing uses the flows of the previous outer step. On the first step no flows exist
            // yet, so the inlet is pure supply oil.
            const double Qout = lastOutflow_.empty() ? 0.0 : lastOutflow_[static_cast<std::size_t>(before)];
            const double Tout = lastOutflow_.empty() ? s_.supplyTemperature : lastOutT_[static_cast<std::size_t>(before)];
            const double Qin = lastInflow_.empty() ? 0.0 : lastInflow_[static_cast<std::size_t>(K)];
            // Hot oil from the wedge before is capped by the inlet flow. Example: Qin = 10, Qout =
            // 8 and carryOver 0.5 give carried = 4 and Tin = (6·supply + 4·Tout)/10.
            const double carried = Qin > 0 ? std::min(s_.carryOver * std::max(Qout, 0.0), Qin) : 0.0;
            const double Tin = Qin > 0 ? ((Qin - carried) * s_.supplyTemperature + carried * Tout) / Qin
                                       : s_.supplyTemperature;
            for (int j = 1; j <= NZ_; ++j) Tnew(w.IFP, j) = Tin;
            const double Tmean = meanOver(w);
            // rho·c_p is taken at the wedge's mean temperature from the previous step, inlet row
            // included.
            FilmOfWedge f{w, NZ_, d_.geometry.lengthRatio / (NZ_ - 1), R_, d_.scales.angularSpeed, &h_, &p, &mu,
                          oil_.density(Tmean) * oil_.heatCapacity(), s_.oilConductivity};
            heats[static_cast<std::size_t>(K)] = solveFilmTemperature(f, FilmWalls{s_.walls, &bore_, journal_}, Tnew);
            // FilmHeat covers the half bush, so doubling gives the whole bearing.
            side += 2.0 * heats[static_cast<std::size_t>(K)].sideLeakage;
            dissipation += 2.0 * heats[static_cast<std::size_t>(K)].dissipation;
        }
        lastOutflow_.assign(static_cast<std::size_t>(LKL + 1), 0.0);
        lastOutT_.assign(static_cast<std::size_t>(LKL + 1), s_.supplyTemperature);
        lastInflow_.assign(static_cast<std::size_t>(LKL + 1), 0.0);
        double supplyNeeded = 0.0;
        for (int K = 1; K <= LKL; ++K) {
            const FilmHeat& f = heats[static_cast<std::size_t>(K)];
            lastOutflow_[static_cast<std::size_t>(K)] = 2.0 * f.outflow;
            lastOutT_[static_cast<std::size_t>(K)] = f.outflowTemperature;
            lastInflow_[static_cast<std::size_t>(K)] = 2.0 * f.inflow;
        }
        for (int K = 1; K <= LKL; ++K) {
            const int before = K == 1 ? LKL : K - 1;
            const double Qin = lastInflow_[static_cast<std::size_t>(K)];
            // The supply must replace all inflow except the carried hot oil. A negative inflow
            // enters the sum as it stands, with nothing carried.
            supplyNeeded += Qin - std::min(s_.carryOver * std::max(lastOutflow_[static_cast<std::size_t>(before)], 0.0),
                                           std::max(Qin, 0.0));
        }

        // Bush and journal.
        if (s_.walls == Walls::Conducting) {
            const int N = bush_.cells;
            BoreHeat bh{std::vector<double>(static_cast<std::size_t>(N), 0.0), std::vector<double>(static_cast<std::size_t>(N), 0.0)};
            double js = 0.0, jc = 0.0;
            for (int K = 1; K <= LKL; ++K) {
                const Wedge w = wedge(d_, K);
                const FilmHeat& f = heats[static_cast<std::size_t>(K)];
                // Each interior row's bore heat goes to the bush cell at that row's angle. Several
                // rows can share a cell, and rows of a wedge can span several cells.
                for (int k = w.IFP + 1; k <= w.IFK - 1; ++k) {
                    const auto c = static_cast<std::size_t>(cellOf(w.FIP + (k - w.IFP) * w.DFI));
                    bh.source[c] += 2.0 * f.boreSource(k);
                    bh.conductance[c] += 2.0 * f.boreConductance(k);
                }
                js += f.journalSource;
                jc += f.journalConductance;
            }
            bushT_ = solveBush(bush_, bh, bushT_).T;
            const BushTemperature view{bushT_, 0, true, 0.0};
            for (int K = 1; K <= LKL; ++K) {
                const Wedge w = wedge(d_, K);
                for (int k = w.IFP; k <= w.IFK; ++k) bore_(k) = view.bore(cellOf(w.FIP + (k - w.IFP) * w.DFI));
            }
            // toJournal = source − conductance·T_J, and the journal has no other heat path here,
            // so it takes the temperature at which its net heat is zero. The halving of both sums
            // cancels in the ratio.
            if (jc > 0) journal_ = js / jc;
            out.toBack = 0.0;
            // Outer surface of one cell: h·r_outer·(2π/N)·length. Its heat to ambient uses the
            // last ring, the cells (rings−1)·N .. rings·N−1.
            const double back = bush_.outerCoefficient * bush_.outerRadius * (2.0 * kPi / N) * bush_.length;
            for (int c = 0; c < N; ++c)
                out.toBack += back * (bushT_[static_cast<std::size_t>((bush_.rings - 1) * N + c)] - ambient_);
        }

        double change = 0.0;
        for (int k = 1; k <= T_.rows(); ++k)
            for (int j = 1; j <= NZ_; ++j) {
                change = std::max(change, std::fabs(Tnew(k, j) - T_(k, j)));
                T_(k, j) = Tnew(k, j);
                // T_ takes the new field fully, but the viscosity follows only the fraction
                // `relaxation` of each change. This damps the coupling between viscosity and
                // temperature.
                Tvisc_(k, j) = Tvisc_(k, j) + s_.relaxation * (Tnew(k, j) - Tvisc_(k, j));
            }
        // The new viscosity takes effect at the next balance, not at this position.
        viscosityFromTemperature();
        out.supplyFlow = supplyNeeded;
        out.sideLeakage = side;
        out.dissipation = dissipation;
        out.p = p;
        return change;
    }

    void report(ThdState& out) const {
        out.T = T_;
        out.journal = journal_;
        out.maxFilm = -1e300;
        for (double v : T_.values()) out.maxFilm = std::max(out.maxFilm, v);
        out.maxBore = -1e300;
        if (s_.walls == Walls::Conducting) {
            const int N = bush_.cells;
            for (int c = 0; c < N; ++c) {
                // The first N entries of the bush field are the bore ring; each is reported at its
                // cell's centre angle.
                const double a = (c + 0.5) * 360.0 / N, t = bushT_[static_cast<std::size_t>(c)];
                out.boreAngleDeg.push_back(a);
                out.boreTemperature.push_back(t);
                if (t > out.maxBore) {
                    out.maxBore = t;
                    out.maxBoreAngleDeg = a;
                }
            }
        } else {
            // adiabatic: the bore takes the film's temperature at the mid-plane
            for (int K = 1; K <= d_.geometry.wedgeCount; ++K) {
                const Wedge w = wedge(d_, K);
                for (int k = w.IFP; k <= w.IFK; ++k) {
                    const double a = std::fmod((w.FIP + (k - w.IFP) * w.DFI) / kDeg, 360.0);
                    out.boreAngleDeg.push_back(a);
                    out.boreTemperature.push_back(T_(k, 1));
                    if (T_(k, 1) > out.maxBore) {
                        out.maxBore = T_(k, 1);
                        out.maxBoreAngleDeg = a;
                    }
                }
            }
        }
        for (int K = 1; K <= d_.geometry.wedgeCount; ++K) {
            const Wedge w = wedge(d_, K);
            // The angle is wrapped up to at least the wedge's start and tested against its end. A
            // later wedge that matches overrides an earlier one, and with no match the field stays
            // as it was.
            double a = out.maxBoreAngleDeg * kDeg;
            while (a < w.FIP) a += 2.0 * kPi;
            if (a <= w.FIK) out.maxBoreWedge = K;
        }
    }

    const Derived& derived() const { return d_; }

private:
    int cellOf(double angle) const {
        double a = std::fmod(angle, 2.0 * kPi);
        if (a < 0) a += 2.0 * kPi;
        // The angle is wrapped into [0, 2π). The clamp keeps an angle that rounds to 2π inside the
        // last cell.
        return std::min(static_cast<int>(a / (2.0 * kPi) * bush_.cells), bush_.cells - 1);
    }
    double meanOver(const Wedge& w) const {
        double s = 0;
        int n = 0;
        for (int k = w.IFP; k <= w.IFK; ++k)
            for (int j = 1; j <= NZ_; ++j) {
                s += T_(k, j);
                ++n;
            }
        // An empty wedge falls back to the supply temperature.
        return n ? s / n : s_.supplyTemperature;
    }
    void viscosityFromTemperature() {
        const double ETA = d_.scales.viscosity;
        for (int k = 1; k <= M_.rows(); ++k)
            for (int j = 1; j <= NZ_; ++j) M_(k, j) = oil_.viscosity(Tvisc_(k, j)) / ETA;
    }

    const Lubricant& oil_;
    ThdSettings s_;
    Derived d_;
    int NZ_ = 0;
    double R_ = 0, ambient_ = 0, journal_ = 0;
    Array1 H_, DHQ_, h_, POM1_, bore_;
    Array2 P_, M_, T_, Tvisc_;
    pressure::ViscousCoefficients c_;
    Bush bush_;
    std::vector<double> bushT_;
    // Indexed by wedge number 1 .. LKL, with entry 0 unused. They stay empty until the first heat
    // step.
    std::vector<double> lastOutflow_, lastOutT_, lastInflow_;
};

}  // namespace

ThdState solveThd(const DataSet& ds, const Lubricant& oil, const ThdSettings& settings) {
    ThdState out;
    Bearing b(ds, oil, settings);
    // The data set's eccentricity and attitude angle are the first guess; the angle comes in
    // degrees.
    double EPS = ds.EPS, GAM = ds.GAM * kDeg;
    for (out.outerIterations = 1; out.outerIterations <= settings.maxOuter; ++out.outerIterations) {
        if (!b.balance(EPS, GAM, out.reason)) {
            out.reason = "no force balance at outer step " + std::to_string(out.outerIterations) + ": " + out.reason;
            break;
        }
        const double change = b.heat(EPS, GAM, out);
        if (!std::isfinite(change)) {
            out.reason = "the film temperature is not finite";
            break;
        }
        // At least three outer steps are required, so the mixing and the viscosity have taken
        // effect before the change is trusted.
        if (change < settings.tolerance && out.outerIterations > 2) {
            out.converged = true;
            break;
        }
    }
    if (!out.converged && out.reason.empty())
        out.reason = "the film temperature did not settle within " + std::to_string(settings.maxOuter) + " outer steps";
    // When all steps run out, the loop counter ends one past maxOuter, and this brings it back.
    out.outerIterations = std::min(out.outerIterations, settings.maxOuter);
    out.EPS = EPS;
    out.GAMdeg = GAM / kDeg;
    const Derived& d = b.derived();
    double WX = 0, WY = 0;
    // The final force is taken at the last position with the viscosity updated after the last heat
    // step, so it need not balance the load exactly.
    b.force(EPS, GAM, WX, WY);
    out.forceX = d.scales.force * WX / d.geometry.fourLengthRatio;
    out.forceY = d.scales.force * WY / d.geometry.fourLengthRatio;
    b.report(out);
    return out;
}

}  // namespace talwen::thermal
