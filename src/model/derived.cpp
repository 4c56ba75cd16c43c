/*
 * derive turns a read DataSet into Derived. It copies the items, converts degrees to radians,
 * forms the dimensionless scales and the supply-groove force, and lays the grid lines of all
 * wedges end to end. wedge then reads one wedge's slice of that layout, so it needs a Derived that
 * derive produced.
 */
#include "model/derived.hpp"

#include <algorithm>
#include <cmath>

#include "model/constants.hpp"

namespace talwen {

Wedge wedge(const Derived& d, int NKL) {
    const auto K = static_cast<std::size_t>(NKL);
    Wedge w;
    w.NKL = NKL;
    w.NFI = d.grid.intervals[K] + 1;
    w.FIP = d.geometry.wedgeStart[K];
    w.FIK = d.geometry.wedgeEnd[K];
    // The wedge's arc divided by its intervals: 0 .. π/2 with 10 intervals gives π/20.
    w.DFI = (w.FIK - w.FIP) / d.grid.intervals[K];
    w.IFP = NKL == 1 ? 1 : d.grid.lastLine[K - 1] + 1;
    w.IFK = d.grid.lastLine[K];
    return w;
}

Derived derive(const DataSet& ds) {
    Derived d;
    Geometry& geo = d.geometry;
    Scales& sc = d.scales;
    GridLayout& grid = d.grid;
    Supply& sup = d.supply;
    Rotor& rot = d.rotor;
    const double PI = kPi;
    const double DEG = kDeg;
    const double CR = ds.CR, D = ds.D, L = ds.L, ETA = ds.ETA, OBR = ds.OBR;
    const int LKL = ds.LKL;

    // As read
    geo.diameter = D;
    geo.length = L;
    geo.clearance = CR;
    geo.wedgeCount = LKL;
    geo.boreX = ds.XSW;
    geo.boreY = ds.YSW;
    grid.intervals = ds.NPFI;
    d.limits = IterationLimits{ds.IMAX, ds.TOL, ds.ISOM, ds.DOKW, ds.DXY0, ds.IDRUK != 0};
    sup.lossCoefficient = ds.KPAR;
    sup.supplyPressurePa = ds.PZW;
    sup.density = ds.RO;
    rot.oneWayAmplitude = ds.RA;
    rot.rotatingAmplitude = ds.RB;
    rot.frequencySubstitute = ds.KOM;
    rot.frequencyRatio = ds.KLA;
    rot.massFactor = ds.RG;
    rot.flexibility = ds.MI;
    sc.viscosity = ETA;
    sc.load = ds.WZ;
    d.startEps = ds.EPS;

    // Degrees to radians
    for (int NKL = 1; NKL <= LKL; ++NKL) {
        const auto K = static_cast<std::size_t>(NKL);
        geo.wedgeStart[K] = ds.FIPW[K] * DEG;
        geo.wedgeEnd[K] = ds.FIKW[K] * DEG;
    }
    d.startGam = ds.GAM * DEG;
    rot.oneWayDirection = ds.FIO * DEG;
    sc.loadDirection = ds.ALFW * DEG;

    // Scales
    const double OMEGA = PI * OBR * 0.03333333333333333;
    sc.angularSpeed = OMEGA;
    // Clearance ratio 2CR/D: CR = 0.0001 m with D = 0.1 m gives 0.002.
    const double WLUZ = (CR + CR) / D;
    geo.clearanceRatio = WLUZ;
    sup.filmFloor = ds.HGRW / CR;
    const double ZL = L / D;
    geo.lengthRatio = ZL;
    geo.fourLengthRatio = ZL * 4.0;
    const double RBL = ds.BR / L;
    geo.grooveLengthRatio = RBL;
    // Equals L·D·ETA·OMEGA / WLUZ², written as the reciprocal of its inverse.
    const double F0 = 1.0 / (WLUZ * WLUZ / (L * D * ETA * OMEGA));
    sc.force = F0;
    sc.loadNumber = ds.WZ / F0;
    const double P0 = 1.0 / (WLUZ * WLUZ / (OMEGA * ETA));
    sc.pressure = P0;
    const double PZ = ds.PZW / P0;
    sup.pressure = PZ;
    sup.inertiaNumber = PI * ds.RO * OBR * (CR * CR) / (ETA * 30.0);

    // Grid sizes, wedges and the force of the supply grooves; the wedge
    // before wedge 1 is the last one.
    grid.axialLines = ds.NPZ + 1;
    const double G = (RBL + RBL) * ZL * PZ;
    for (int NKL = 1; NKL <= LKL; ++NKL) {
        const auto K = static_cast<std::size_t>(NKL);
        // The wedge before wedge 1 is wedge LKL, so the groove in front of wedge 1 runs from the
        // last wedge's end around to wedge 1's start.
        const auto prev = static_cast<std::size_t>(NKL == 1 ? LKL : NKL - 1);
        const int NFI = grid.intervals[K] + 1;
        grid.mostLines = std::max(grid.mostLines, NFI);
        grid.totalLines = grid.totalLines + NFI;
        grid.lastLine[K] = grid.totalLines;
        geo.grooveWidth[K] = geo.wedgeStart[K] - geo.wedgeEnd[prev];
        // A groove that crosses 0 deg gets a full turn added: with the last wedge ending at 350
        // deg and wedge 1 starting at 10 deg, -340 deg plus 360 deg gives 20 deg.
        if (geo.wedgeStart[K] < geo.wedgeEnd[prev]) geo.grooveWidth[K] = geo.grooveWidth[K] + 2.0 * PI;
        const double mu = geo.wedgeEnd[prev] + 0.5 * geo.grooveWidth[K];
        // Each groove adds width·G along its middle angle mu, with the sign reversed, to the
        // supply-groove force components.
        sup.grooveForceX = sup.grooveForceX - std::cos(mu) * geo.grooveWidth[K] * G;
        sup.grooveForceY = sup.grooveForceY - std::sin(mu) * geo.grooveWidth[K] * G;
    }

    // Factors of the reported results (R = 0.5 D)
    const double R = 0.5 * D;
    sc.powerLoss = (OMEGA * OMEGA) * (R * R) * L * D * ETA / (CR * 1000.0);
    sc.flow = L * D * OMEGA * CR;
    sc.stiffness = OMEGA * 2.0 * L * ETA / (WLUZ * WLUZ * WLUZ);
    sc.damping = 2.0 * L * ETA / (WLUZ * WLUZ * WLUZ);
    return d;
}

}  // namespace talwen
