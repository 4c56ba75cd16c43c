/*
 * Formats numbers and text as CSV cells and builds two coefficient tables. coefficientsCsv works
 * from parallel lists of speeds and study points; coefficientTableCsv works from an
 * app::CoefficientTable and writes its comment header first. Both write numbers through csvNumber,
 * and the status cell goes through csvText.
 */
#include "frontend/csv_output.hpp"

#include <array>
#include <charconv>
#include <cmath>


namespace talwen::frontend {

std::string csvNumber(double v) {
    if (std::isnan(v)) return "nan";
    // Non-finite values are written as fixed words, so their spelling does not depend on the sign
    // or payload of the value.
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    std::array<char, 64> buf{};
    // to_chars with no format gives the shortest text that reads back to the same double, and 64
    // characters hold any double.
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), res.ptr);
}

std::string csvText(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        // A quote inside the cell is doubled, so a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string coefficientsCsv(const std::vector<double>& speeds, const std::vector<study::Point>& points,
                            CoefficientSign sign) {
    std::string t = "speed_rpm,K11_N_m,K12_N_m,K21_N_m,K22_N_m,C11_Ns_m,C12_Ns_m,C21_Ns_m,C22_Ns_m\n";
    // Rotordynamic negates every cell: a film stiffness K11 of -2e8 N/m is written as 2e8.
    const double f = sign == CoefficientSign::Film ? 1.0 : -1.0;
    // Rows stop at the shorter of the two lists, and points that did not complete are skipped, so
    // consecutive rows need not be consecutive speeds.
    for (std::size_t i = 0; i < points.size() && i < speeds.size(); ++i) {
        const study::Point& p = points[i];
        if (!p.completed) continue;
        // Row-major: first index the force, second the motion.
        const Matrix2& K = p.results.stiffness;
        const Matrix2& C = p.results.damping;
        t += csvNumber(speeds[i]);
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
    for (const std::string_view column : app::kCoefficientColumns) t += std::string(column) + ',';
    t += std::string(app::kStatusColumn) + '\n';
    for (std::size_t r = 0; r < table.status.size(); ++r) {
        // a speed that did not complete: its speed, empty coefficients, why
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            t += (c < 2 || table.completed[r] ? csvNumber(table.columns[c][r]) : std::string()) + ',';
        t += csvText(table.status[r]) + '\n';
    }
    return t;
}

}  // namespace talwen::frontend
