// The temperature of the oil film of one wedge: the steady energy equation of
// a film whose temperature is averaged across its thickness.
//
// With x = R·phi around the bore, y = R·z along the axis (R the journal
// radius), h the film thickness, p the film pressure, mu the viscosity and
// U = omega·R the journal surface speed, the flows per unit width are
//
//     q_x = U·h/2 − h³/(12 mu) ∂p/∂x,   q_y = − h³/(12 mu) ∂p/∂y          (Couette + Poiseuille)
//
// and the heat the oil carries balances what the shear makes and what the
// walls take:
//
//     rho c_p (q_x ∂T/∂x + q_y ∂T/∂y) = mu U²/h + h³/(12 mu) |∇p|² − (q_bush + q_journal).
//
// The dissipation is that of the Couette and Poiseuille profiles across the
// film (their cross term integrates to zero over the thickness). The walls:
//  - adiabatic: q_bush = q_journal = 0;
//  - conducting: across the film the temperature is taken as the parabola
//    through the journal temperature T_J, the bore temperature T_B and the
//    mean T; its slopes at the walls give
//        q_bush    = (k/h)(6T − 2T_J − 4T_B),   q_journal = (k/h)(6T − 4T_J − 2T_B),
//    k the oil's thermal conductivity. T_B per line (the bush is solved
//    elsewhere, axially lumped), T_J one value for the journal.
//
// Discretisation: finite volumes on the nodes of the pressure grid (rows
// IFP+1 .. IFK−1, axial lines 1 .. NZ; half cells at the mid-plane, by
// symmetry, and at the edge; the first and last row take the half interval
// beside them for their heat, as the oil passing there passes through them;
// the faces lie half an interval from the node, so the flows of the pressure
// field balance over a cell as in the Reynolds equation). The edge cell
// passes on around the bore at most its Couette flow (the pressure is
// ambient along the edge) and lets the rest out of the bearing. The flows
// through the faces follow from the pressure field with h and mu at the face
// the means of their two nodes; each cell takes the temperature of the cell
// each entering flow comes from (upwind, whichever way the flow runs, so a
// flow that reverses near an inlet is taken from downstream) in the advective
// form
//
//     rho c_p Σ_in F (T − T_upwind) = S − W(T)
//
// which does not turn a small imbalance of the discrete flows into a heat
// source (the conservative form would add rho c_p T·div F, with T the
// absolute temperature). The wedge's first row holds the inlet temperature
// (the mixing at the groove, see thd.hpp); oil that flows back in at the
// trailing edge comes at that temperature too.
//
// The ruptured film (p = 0) carries its oil as streamers (the rupture
// condition of the pressure solve, p = 0 and ∂p/∂n = 0 there, so the flow
// leaving the full film is U·h/2 per width): a cavitated cell passes on
// around the bore what enters it (around and from the sides); no axial flow
// between cavitated cells. The streamers fill the fraction
// theta = min(1, q_x/(U h/2)) of the gap: shear heat and
// wall heat of a cavitated cell are theta times those of a full one (the gas
// between the streamers neither shears nor conducts). This is the classic
// streamer model of the averaged-temperature THD literature; it conserves
// the oil leaving the full film, which the Swift–Stieber pressure field
// alone does not say where it goes.
//
// The cells are relaxed by Gauss–Seidel sweeps in the direction of rotation
// until the largest change of a sweep is below `tolerance`.
#pragma once

#include "model/array.hpp"
#include "model/derived.hpp"

namespace talwen::thermal {

enum class Walls { Adiabatic, Conducting };

// The film of one wedge in SI units on the pressure grid (global rows,
// NZ axial lines).
struct FilmOfWedge {
    Wedge w;
    int NZ = 0;
    double DZ = 0;        // axial step [journal radii]
    double R = 0;         // journal radius [m]
    double omega = 0;     // journal speed [rad/s]
    const Array1* h = nullptr;   // film thickness per line [m]
    const Array2* p = nullptr;   // film pressure [Pa]; 0 where the film is ruptured
    const Array2* mu = nullptr;  // viscosity [Pa s]
    double rhoCp = 0;            // volumetric heat capacity of the oil [J/(m3 K)]
    double conductivity = 0;     // of the oil [W/(m K)]
};

struct FilmWalls {
    Walls kind = Walls::Conducting;
    const Array1* bore = nullptr;  // bore temperature T_B per global line [C] (conducting)
    double journal = 0;            // T_J [C] (conducting)
};

// What the solve gives besides the temperature field. Flows in m3/s and
// heats in W, over the half bush (one side of the mid-plane).
struct FilmHeat {
    int sweeps = 0;
    bool converged = false;
    double dissipation = 0;     // shear heat of the film
    double toBush = 0;          // conducted into the bore
    double toJournal = 0;       // conducted into the journal
    double inflow = 0;          // entering at the first row
    double outflow = 0;         // leaving at the last row
    double outflowTemperature = 0;  // its mixed temperature [C]
    double sideLeakage = 0;         // leaving through the bush edge
    double sideTemperature = 0;     // its mixed temperature [C]
    double enthalpyOut = 0;     // rho c_p Σ F T of every flow that leaves, less that of every flow that enters [W]
    // per global line: heat into the bore and its conductance, over the half
    // bush [W]: toBush(k) = a(k) − b(k)·T_B(k) (for the bush solve)
    Array1 boreHeat, boreConductance, boreSource;
    double journalConductance = 0;  // Σ (k/h)·4·area: ∂ toJournal / ∂ T_J = −that
    double journalSource = 0;       // toJournal = source − conductance·T_J
};

// Temperature field T (global rows, NZ lines [C]) of the wedge: reads the row
// IFP as the inlet temperature per axial line (and T on entry as the start
// of the sweeps), writes rows IFP+1 .. IFK (row IFK: the temperature of the
// oil leaving the line there; line NZ: of the oil leaking at the edge).
FilmHeat solveFilmTemperature(const FilmOfWedge& film, const FilmWalls& walls, Array2& T, double tolerance = 1e-6,
                              int maxSweeps = 5000);

}  // namespace talwen::thermal
