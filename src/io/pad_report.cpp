/*
 * Writes the .PAD text report of one tilting-pad operating point. It covers the bearing data, the
 * journal results, a table of pads, the pivot forces and, for pads on pivot springs, their
 * stiffness and deflection. Then come the reduced and full coefficient matrices and the
 * rotor-and-pads stability result. Each line goes through line(), a printf-style helper that adds
 * the newline. The two matrices go through matrix(), whose rows and columns run journal x and y,
 * then the tilts, then one radial motion per entry of radialPads.
 */
#include "io/pad_report.hpp"

#include <complex>
#include <cstdio>
#include <string>
#include <vector>

namespace talwen::report {

namespace {

// The text is formatted into a 512-byte buffer, and snprintf cuts anything longer. A line
// therefore has at most 511 characters before the added newline.
std::string line(const char* format, auto... values) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return std::string(buffer) + '\n';
}

std::string matrix(const SquareMatrix& m, const char* what, const std::vector<int>& radialPads) {
    // Whatever is not x, y or a radial motion is a tilt. For example, n = 7 with radialPads {3}
    // gives 4 tilts and the columns x, y, tilt 1 to 4, radial 3.
    const int tilts = m.n - 2 - static_cast<int>(radialPads.size());
    std::string t = line("%s", what);
    // Twelve blanks stand over the row labels. Each label and each " %11.4e" value below is twelve
    // columns wide, so the header lines up with the numbers.
    std::string head = "            ";
    for (int j = 0; j < m.n; ++j) {
        char name[32];
        if (j < 2) {
            std::snprintf(name, sizeof name, "%12s", j == 0 ? "x" : "y");
        } else if (j < 2 + tilts) {
            // Tilt column j belongs to pad j - 1, since j = 2 is the first tilt.
            std::snprintf(name, sizeof name, "%8s %-3d", "tilt", j - 1);
        } else {
            // Radial columns are named by the pad number stored in radialPads, not by their
            // position among the radial coordinates.
            std::snprintf(name, sizeof name, "%8s %-3d", "radial", radialPads[static_cast<std::size_t>(j - 2 - tilts)]);
        }
        head += name;
    }
    t += head + '\n';
    for (int i = 0; i < m.n; ++i) {
        char name[32];
        if (i < 2) {
            std::snprintf(name, sizeof name, "  %-10s", i == 0 ? "x" : "y");
        } else if (i < 2 + tilts) {
            // Row labels follow the same order and numbering as the column heads.
            std::snprintf(name, sizeof name, "  pad %-6d", i - 1);
        } else {
            std::snprintf(name, sizeof name, "  radial %-3d", radialPads[static_cast<std::size_t>(i - 2 - tilts)]);
        }
        std::string row = name;
        for (int j = 0; j < m.n; ++j) {
            char v[16];
            std::snprintf(v, sizeof v, " %11.4e", m(i, j));
            row += v;
        }
        t += row + '\n';
    }
    return t;
}

}  // namespace

std::string padReport(std::string_view name8, const DataSet& ds, const TiltingPadPoint& p) {
    std::string t;
    t += "TALWEN  " + std::string(name8) + ".PAD   tilting-pad journal bearing\n\n";
    t += line("%d pads, D = %.6g m, L = %.6g m, assembled clearance c_b = %.6g m, %.6g rpm", ds.NPAD, ds.D, ds.L,
              ds.CR, ds.OBR);
    t += line("load %.6g N towards %.6g deg; %d Newton steps, %d pad solutions", ds.WZ, ds.ALFW, p.iterations,
              p.padSolves);
    t += "\nJournal\n";
    t += line("  eccentricity ratio (to c_b)      %10.4f", p.eps);
    t += line("  angle of the journal centre      %10.2f deg", p.gamDeg);
    t += line("  attitude angle                   %10.3f deg (from the load line, in the direction of rotation)",
              p.attitudeDeg);
    t += line("  minimum film                     %10.4e m", p.hmin);
    t += line("  peak pressure                    %10.4e Pa", p.pmax);
    t += line("  power loss                       %10.4e kW", p.powerLoss);
    t += line("  oil flow                         %10.4e m3/s", p.oilFlow);
    t += line("  film force                       %10.4e %10.4e N (x, y)", p.forceX, p.forceY);
    t += "\nPads (angles in deg, tilt positive in the direction of rotation)\n";
    t += "  pad  leading  pivot  trailing   tilt [rad]   load [N]  load dir    hmin [m]  at [deg]"
         "  lead film [m]   pmax [Pa]  moment residual\n";
    // The columns are fixed widths matched by hand to the header above. A pad with carriesLoad
    // false gets a trailing note after its moment residual.
    for (const PadResult& pad : p.pads) {
        t += line("  %3d %8.2f %6.2f %9.2f %12.4e %10.4e %9.2f %11.4e %9.2f %14.4e %11.4e %12.2e%s", pad.pad,
                  pad.leadingEdgeDeg, pad.pivotDeg, pad.trailingEdgeDeg, pad.tiltRad, pad.loadN,
                  pad.loadAngleDeg, pad.hmin, pad.hminAngleDeg, pad.leadingEdgeFilm, pad.pmax,
                  pad.momentResidual, pad.carriesLoad ? "" : "  (carries nothing)");
    }
    t += "\n  pad   force on the pivot [N]: x          y\n";
    for (const PadResult& pad : p.pads) t += line("  %3d %20.4e %12.4e", pad.pad, pad.pivotForceX, pad.pivotForceY);
    // This table appears only when some pad has a radial coordinate. PIVK is indexed by the pad
    // number itself, and every pad is listed, not just the radial ones.
    if (!p.radialPads.empty()) {
        t += "\n  pad   pivot stiffness [N/m]   pivot deflection [m] (outwards)\n";
        for (const PadResult& pad : p.pads) {
            t += line("  %3d %22.4e %22.4e", pad.pad, ds.PIVK[static_cast<std::size_t>(pad.pad)], pad.pivotDeflection);
        }
    }
    t += line("\nReduced to the journal at %.4g times the shaft speed (the pads following with their inertia)",
              p.whirlRatio);
    t += "  derivatives of the film force, as the fixed bores' C11 .. D22\n";
    t += line("  stiffness [N/m]    C11 %11.4e  C12 %11.4e  C21 %11.4e  C22 %11.4e", p.stiffness[0][0],
              p.stiffness[0][1], p.stiffness[1][0], p.stiffness[1][1]);
    t += line("  damping [N s/m]    D11 %11.4e  D12 %11.4e  D21 %11.4e  D22 %11.4e", p.damping[0][0],
              p.damping[0][1], p.damping[1][0], p.damping[1][1]);
    t += "\nFull matrices over the journal (x, y [m]) and the tilts [rad]: rows the film force [N] on the\n"
         "journal and the film moment [N m] on each pad\n";
    // The extra description of the rows matches the radial block that matrix() appends to the
    // matrices.
    if (!p.radialPads.empty()) {
        t += "  then the radial motion [m] of each pad on a pivot spring: rows the force [N] on that pad along\n"
             "  its pivot line, the spring included\n";
    }
    t += matrix(p.fullStiffness, "  stiffness", p.radialPads);
    t += matrix(p.fullDamping, "  damping", p.radialPads);
    t += "\nThe stability of a rotor on tilting pads follows from the eigenvalues of rotor and pads together\n"
         "(the full matrices with the pads' inertia), not from the reduced coefficients alone.\n";
    const RotorPadStability& s = p.stability;
    t += "\nStability: a rigid rotor on the journal with the pads, eigenvalues s of det(K + s C - s^2 M) = 0\n"
         "  (the .DYN report's stability limit uses the reduced synchronous coefficients; for tilting pads\n"
         "  this is the stability result)\n";
    // Without a computed result the report ends with the reason, and the mass, the modes and the
    // roots below are not written.
    if (!s.computed) {
        t += "  not computed: " + s.reason + '\n';
        return t;
    }
    t += line("  rotor mass on this bearing       %10.4e kg (the load / g)", s.rotorMass);
    t += line("  coordinates                      %d with mass or inertia, %d of the first order", s.secondOrder,
              s.firstOrder);
    t += line("  least damped mode                s = %.6e %+.6e i 1/s", s.growthRate, s.whirlFrequency);
    t += line("  whirl frequency                  %10.4e rad/s (%.4f times the shaft speed)", s.whirlFrequency,
              s.whirlRatio);
    // A least damped mode with no positive whirl frequency does not oscillate, so its line gives
    // the damping ratio without the logarithmic decrement.
    if (s.whirlFrequency > 0.0) {
        t += line("  damping ratio                    %10.4f   logarithmic decrement %.4f", s.dampingRatio,
                  s.logDecrement);
    } else {
        t += line("  damping ratio                    %10.4f   (no whirl: a creeping mode)", s.dampingRatio);
    }
    t += line("  at %.6g rpm the rotor is %s", ds.OBR,
              s.stable ? "STABLE (every root decays)" : "UNSTABLE (a root grows)");
    t += "  roots (Im s >= 0), least damped first: Re s [1/s]   Im s [rad/s]   damping ratio\n";
    for (const std::complex<double> r : s.roots) {
        // The damping ratio is -Re s / |s|. For s = -3 + 4i, |s| is 5 and the ratio is 0.6. A root
        // at zero gets 0 rather than a division by zero.
        const double zeta = std::abs(r) > 0.0 ? -r.real() / std::abs(r) : 0.0;
        t += line("    %14.6e %14.6e %10.4f", r.real(), r.imag(), zeta);
    }
    return t;
}

}  // namespace talwen::report
