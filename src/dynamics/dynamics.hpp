// Stability limit, free-vibration roots and forced orbits of the rotor on
// the linearised oil film.
#pragma once

#include <array>
#include <optional>

#include "driver/log.hpp"

namespace talwen::dynamics {

// One elliptic orbit (journal centre or rotor centre). Lengths in radial
// clearances, angles in degrees.
struct Orbit {
    double AEL = 0, BEL = 0;   // semi-major and semi-minor axis
    double GEL = 0, CEL = 0;   // inclination of the major axis, focal distance
    double XA = 0, YA = 0;     // end of the major axis
    double A = 0, B = 0, C = 0, D = 0;  // x = A sin + B cos, y = C sin + D cos
    double FITALO = 0, FITAL1O = 0, TALM = 0, FIX = 0, FIY = 0;
};

struct DynamicsResult {
    double OMOGR = 0;    // stability limit, dimensionless speed
    double OMEGAGR = 0;  // stability limit [rad/s]
    double OMEGA0 = 0;   // reference frequency sqrt(g/CR) [rad/s]
    double OMB = 0;      // OMEGA / OMEGA0
    int M = 0;           // degree of the characteristic polynomial (4 or 6)
    std::array<double, 7> RR{};  // roots, 1-based (u/OMEGA)
    std::array<double, 7> RI{};  // (v/OMEGA)
    int IER = 0;
    // Trajectory header values as printed
    double RA = 0, RB = 0, KLA = 0, KOM = 0, FIOdeg = 0, MI = 0, RG = 0;
    Orbit journal;                // journal-centre orbit
    std::optional<Orbit> rotor;   // rotor-centre orbit (flexible rotor under a rotating load)
};

// WYNIK is the result vector, 1-based (element 0 unused); items 5 .. 12 are
// read. Console messages of the linear solver go to `log`.
DynamicsResult DYNAMIKA(const std::array<double, 17>& WYNIK, double RG, double SO, double KOM,
                        double KLA, double FIO, double RA, double RB, double MI, double CR,
                        double OMEGA, double AL4, LogSink& log);

}  // namespace talwen::dynamics
