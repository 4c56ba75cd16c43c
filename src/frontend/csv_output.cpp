#include "frontend/csv_output.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "frontend/columns.hpp"
#include "io/format.hpp"

namespace talwen::frontend {

std::string csvNumber(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    std::array<char, 64> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), res.ptr);
}

std::string csvText(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string sweepCsv(const std::vector<sweep::Point>& points) {
    std::string t = "speed_rpm,load_N,";
    for (const ResultColumn& c : resultColumns())
        if (c.inSweepCsv) t += std::string(c.name) + ',';
    t += "OMOGR,OMEGAGR_rad_s,status,warnings\n";
    for (const sweep::Point& p : points) {
        t += csvNumber(p.speed) + ',' + csvNumber(p.load) + ',';
        for (const ResultColumn& c : resultColumns())
            if (c.inSweepCsv) t += (p.completed ? csvNumber(c.value(p.results)) : std::string()) + ',';
        for (double v : {p.OMOGR, p.OMEGAGR}) t += (p.completed ? csvNumber(v) : std::string()) + ',';
        t += csvText(p.status) + ',' + (p.filmAtFloor ? std::string(sweep::kFilmAtFloor) : std::string()) + '\n';
    }
    return t;
}

std::string coefficientsCsv(const std::vector<sweep::Point>& points, CoefficientSign sign) {
    std::string t = "speed_rpm,K11_N_m,K12_N_m,K21_N_m,K22_N_m,C11_Ns_m,C12_Ns_m,C21_Ns_m,C22_Ns_m\n";
    const double f = sign == CoefficientSign::Film ? 1.0 : -1.0;
    for (const sweep::Point& p : points) {
        if (!p.completed) continue;
        // Row-major: first index the force, second the motion.
        const Matrix2& K = p.results.stiffness;
        const Matrix2& C = p.results.damping;
        t += csvNumber(p.speed);
        for (const double v : {K[0][0], K[0][1], K[1][0], K[1][1], C[0][0], C[0][1], C[1][0], C[1][1]})
            t += ',' + csvNumber(f * v);
        t += '\n';
    }
    return t;
}

std::string coefficientTableCsv(const app::CoefficientTable& table, const std::vector<std::string>& about) {
    std::string t;
    for (const std::string& line : about) t += "# " + line + '\n';
    for (const std::string& line : app::frameDescription(table.frame)) t += "# " + line + '\n';
    for (const auto& [speed, status] : table.missing) {
        t += "# no row at " + csvNumber(speed) + " rpm: " + status + '\n';
    }
    for (std::size_t c = 0; c < app::kCoefficientColumns.size(); ++c) {
        t += (c ? "," : "") + std::string(app::kCoefficientColumns[c]);
    }
    t += '\n';
    const std::size_t rows = table.columns[0].size();
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < table.columns.size(); ++c) t += (c ? "," : "") + csvNumber(table.columns[c][r]);
        t += '\n';
    }
    return t;
}

std::string sweepTable(const std::vector<sweep::Point>& points) {
    std::string t = report::format(
        R"~(4X, "SPEED", 4X, "LOAD", 7X, "EPS", 4X, "GAM", 5X, "FI", 6X, "GM", 7X, "QC", 7X, "PMAX", 6X, "HMIN", 5X, "OMEGAGR", 3X, "STATUS", /, 4X, "[RPM]", 4X, "[N]", 8X, "[-]", 2X, "[DEG]", 3X, "[DEG]", 3X, "[KW]", 4X, "[M**3/S]", 1X, "[N/M**2]", 5X, "[M]", 4X, "[RAD/S]")~");
    for (const sweep::Point& p : points) {
        const OperatingResults& s = p.results;
        if (p.completed) {
            t += report::format(
                R"~(1X, F8.1, 1X, E10.4, 1X, F5.4, 1X, F6.2, 1X, F6.2, 1X, E9.4, 1X, E9.4, 1X, E9.4, 1X, E9.4, 1X, E10.4, 2X, A)~",
                {p.speed, p.load, s.eps, s.gamDeg, s.fiDeg, s.powerLoss, s.oilFlow, s.pmax, s.hmin, p.OMEGAGR,
                 p.filmAtFloor ? p.status + " (" + std::string(sweep::kFilmAtFloor) + ")" : p.status});
        } else {
            t += report::format(R"~(1X, F8.1, 1X, E10.4, 1X, A)~", {p.speed, p.load, p.status});
        }
    }
    return t;
}

}  // namespace talwen::frontend
