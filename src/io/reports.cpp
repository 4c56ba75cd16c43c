/*
 * Builds the text of the five reports and the .SLD completion line by passing Fortran FORMAT-style
 * descriptor strings and value lists to format. Every header prints the data-set name in an A8
 * field, then the shared notice line, then headings specific to that report. The result functions
 * only read the model results and return strings; they write nothing. resultsWSP depends on
 * reportOrder for its column order. recordsDYN and recordsCIS expand indexed data into value lists
 * for repeated descriptors.
 */
#include "io/reports.hpp"

#include <array>
#include <vector>

#include "io/format.hpp"
#include "model/constants.hpp"

namespace talwen::report {

namespace {

// The shared notice line, placed after ten blanks, appears in all five headers.
std::string notice() { return format(R"~(10X, A)~", {std::string(kNotice)}); }

// Formats one orbit. recordsDYN uses it for the journal orbit and, when present, for the rotor
// orbit.
std::string orbit(const Orbit& o) {
    std::string t;
    t += format(R"~(/, 1X, "POLOS DUZA ELIPSY AEL=", E10.4, 3X, "POLOS MALA ELIPSY BEL=", E10.4)~",
                {o.AEL, o.BEL});
    t += format(R"~(1X, "KAT POCH. OSI DUZEJ GEL=", F7.2, 4X, "OGNISKOWA ELIPSY", 1X, "CEL=", E10.4)~",
                {o.GEL, o.CEL});
    t += format(R"~(1X, "WSPOLRZ. OSI DUZEJ XA=", E10.4, 3X, "YA=", E10.4)~", {o.XA, o.YA});
    t += format(
        R"~(1X, "AMPL.SKLADOWYCH RUCHU A=", D10.4, 1X, "B=", D10.4, 1X, "C=", D10.4, 1X, "D=", D10.4)~",
        {o.A, o.B, o.C, o.D});
    t += format(
        R"~(1X, "FITALO=", F7.2, 1X, "FITAL1O=", F7.2, 1X, "TALM=", F7.2, 1X, "FIX=", F7.2, 1X, "FIY=", F7.2)~",
        {o.FITALO, o.FITAL1O, o.TALM, o.FIX, o.FIY});
    return t;
}

}  // namespace

// The two heading lines label, in this order, the seven values that resultsCHA prints: eps, gam,
// fi, power loss, oil flow, pmax and hmin.
std::string headerCHA(std::string_view name8) {
    std::string t = format(R"~(/, 2X, "ZBIOR", 1X, A8, ".CHA", 3X, "WYNIKI OBLICZEN PROG.", "TALWEN - CHARAKT.STATYCZNE")~",
                           {std::string(name8)});
    t += notice();
    t += format(R"~(2X, "EPS", 4X, "GAM", 5X, "FI", 6X, "GM", 7X, "QC", 7X, "PMAX", 6X, "HMIN")~");
    t += format(R"~(2X, "[-]", 2X, "[STOP.]", 1X, "[STOP.]", 2X, "[KW]", 4X, "[M**3/S]", 1X, "[N/M**2]", 5X, "[M]")~");
    return t;
}

// The eight column labels, C11, C21, C12 and C22 followed by D11 to D22, must match the order that
// reportOrder gives resultsWSP.
std::string headerWSP(std::string_view name8) {
    std::string t = format(R"~(/, 5X, "ZBIOR", 1X, A8, ".WSP", 3X, "WYNIKI OBLICZEN PROG.", "TALWEN")~",
                           {std::string(name8)});
    t += notice();
    t += format(R"~(2X, "WSP.SZTYWNOSCI CIK[N/M] I TLUM. DIK[N*S/M]")~");
    t += format(R"~(2X, "-C11-", 5X, "-C21-", 5X, "-C12-", 5X, "-C22-", 5X, " -D11-", 4X, " -D21-", 4X, " -D12-", 4X, " -D22-")~");
    return t;
}

// Carries no column headings. Only the name line and the notice line are printed.
std::string headerSLD(std::string_view name8) {
    std::string t = format(R"~(/, 5X, "ZBIOR", 1X, A8, ".SLD", 3X, "PRZEBIEG ITERACJI PROG.", "TALWEN", /)~",
                           {std::string(name8)});
    t += notice();
    return t;
}

std::string headerDYN(std::string_view name8) {
    std::string t = format(R"~(/, 5X, "ZBIOR", 1X, A8, ".DYN", 3X, "WYNIKI OBLICZEN PROG.", "TALWEN")~",
                           {std::string(name8)});
    t += notice();
    t += format(R"~(/, 5X, "DYNAMIKA: GR.STABILNOSCI ,TLUMIENIE I ", "TRAJEKTORIE", /)~");
    return t;
}

std::string headerCIS(std::string_view name8) {
    std::string t = format(R"~(/, 5X, "ZBIOR", 1X, A8, ".CIS", 3X, "WYNIKI OBLICZEN PROG.", "TALWEN")~",
                           {std::string(name8)});
    t += notice();
    t += format(R"~(5X, "ROZKLADY CISNIENIA W [N/M**2]")~");
    return t;
}

// Prints the operating-point line first, then the headings and values for the two force components
// and SOZ and SO.
std::string resultsCHA(const OperatingResults& s) {
    std::string t = format(
        R"~(/, 1X, F5.4, 2X, F6.2, 1X, F6.2, 1X, E9.4, 1X, E9.4, 1X, E9.4, 1X, E9.4)~",
        {s.eps, s.gamDeg, s.fiDeg, s.powerLoss, s.oilFlow, s.pmax, s.hmin});
    t += format(R"~(/, 6X, "WX", 10X, "WY", 6X, "SOZ", 8X, "SO")~");
    t += format(R"~(5X, "[N]", 9X, "[N]", 6X, "[-]", 8X, "[-]", /)~");
    t += format(R"~(2X, E10.4, 1X, E10.4, 1X, E10.4, 1X, E10.4)~", {s.forceX, s.forceY, s.SOZ, s.SO});
    return t;
}

std::string resultsWSP(const OperatingResults& s) {
    // The eight numbers are copied into a Value list. The repeat count 8(E9.3, 1X) prints one
    // field per value, all on a single line.
    const std::array<double, 8> c = reportOrder(s.stiffness, s.damping);
    std::vector<Value> v(c.begin(), c.end());
    return format(R"~(/, 8(E9.3, 1X))~", v);
}

std::string recordsDYN(const DynamicsResult& d) {
    // Draws the stability-limit box with dashed rules 79 characters wide. The two limit values sit
    // inside it.
    std::string t = format(
        R"~(1X, 79("-"), /, 1X, "|", 5X, "GRANICA STABILNOSCI", 50X, "|", /, 1X, 79("-"), /, 1X, "|", 5X, "OMOGR=", E10.4, 17X, "|", 5X, "OMEGAGR=", E10.4, " [ RADIAN/S ]", 5X, "|", /, 1X, 79("-"))~",
        {d.OMOGR, d.OMEGAGR});
    std::vector<Value> rr, ri, rr0, ri0;
    // Reads indices 1 to 6 of RR and RI. The OMEGA0 rows scale the same values by OMB; for
    // example, RR[1] = 0.02 with OMB = 50 prints 1.0.
    for (int i = 1; i <= 6; ++i) {
        const auto u = static_cast<std::size_t>(i);
        rr.emplace_back(d.RR[u]);
        ri.emplace_back(d.RI[u]);
        rr0.emplace_back(d.RR[u] * d.OMB);
        ri0.emplace_back(d.RI[u] * d.OMB);
    }
    t += format(R"~(/, 1X, "WAR.TLUM. U/OMEGA", 1X, 6(D9.3, 1X))~", rr);
    t += format(R"~(1X, "CZEST.    V/OMEGA", 1X, 6(D9.3, 1X))~", ri);
    t += format(R"~(/, 1X, "WAR.TLUM.U/OMEGA0", 1X, 6(D9.3, 1X))~", rr0);
    t += format(R"~(1X, "CZEST.   V/OMEGA0", 1X, 6(D9.3, 1X))~", ri0);
    // The error code IER goes in a two-digit integer field.
    t += format(R"~(/, 5X, "KOD BLEDU IER=", 7X, I2)~", {static_cast<long long>(d.IER)});
    t += format(
        R"~(/, 15X, "DANE TRAJEKTORII RUCHU SRODKA CZOPA - ELIPSY", 38X, /, /, 1X, "RODZAJ OBC.", 2X, "RA=", F6.3, 3X, "RB=", F6.3, 3X, "KLA=", F6.3, 3X, "KOM=", F6.3, 3X, "FIO=", F6.2, /, 1X, "RODZAJ WIRNIKA  MI=", F7.3, 2X, "RG=", F7.3, /)~",
        {d.RA, d.RB, d.KLA, d.KOM, d.FIOdeg, d.MI, d.RG});
    t += orbit(d.journal);
    // The rotor-centre orbit is printed only when d.rotor holds a value.
    if (d.rotor) {
        t += format(R"~(/, 15X, "TRAJEKTORIA SRODKA WIRNIKA (TYLKO DLA NIEWYWAGI)")~");
        t += orbit(*d.rotor);
    }
    return t;
}

// Prints one block per wedge: a heading with the wedge number, then one line per pressure row.
// Each line starts with that row's angle divided by kDeg, followed by the row's pressures
// multiplied by P0.
std::string recordsCIS(const std::vector<FilmField>& wedges, double P0) {
    const double DEG = kDeg;
    std::string t;
    std::vector<Value> row;
    for (const FilmField& f : wedges) {
        t += format(R"~(/, 5X, "KLIN SMARNY NR ", I1, /, /, 1X, "PSI", 3X, "SRODEK PANWI", 49X, "BRZEG PANWI", /)~",
                    {static_cast<long long>(f.wedge)});
        const int NZ = f.pressure.cols();
        for (int m = 1; m <= f.pressure.rows(); ++m) {
            row.clear();
            // The pressure matrix is indexed from 1, while the angle vector is indexed from 0,
            // hence m - 1.
            row.emplace_back(f.angle[static_cast<std::size_t>(m - 1)] * (1.0 / DEG));
            // Multiplying by P0 turns each stored pressure into Pa. row is cleared for every line
            // and reused.
            for (int j = 1; j <= NZ; ++j) row.emplace_back(P0 * f.pressure(m, j));
            t += format(R"~(1X, F5.1, 2X, 9(E9.4, 1X))~", row);
        }
    }
    return t;
}

std::string completionSLD() {
    return format(R"~(1X, "*****     OBLICZENIA ZAKONCZONO POPRAWNIE       *****")~");
}

}  // namespace talwen::report
