/*
 * Converts the film coefficients between the film and rotor conventions, turns a coefficient
 * matrix into other axes, and maps a frame to and from its name.
 */
#include "model/coefficient_frame.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace talwen {

std::string_view name(CoefficientFrame frame) { return frame == CoefficientFrame::Rotor ? "rotor" : "film"; }

CoefficientFrame parseCoefficientFrame(std::string_view text) {
    if (text == "rotor") return CoefficientFrame::Rotor;
    if (text == "film") return CoefficientFrame::Film;
    throw std::invalid_argument("frame '" + std::string(text) + "' is not one of rotor, film");
}

FrameCoefficients inFrame(const Matrix2& stiffness, const Matrix2& damping, CoefficientFrame frame) {
    FrameCoefficients out{stiffness, damping};
    if (frame == CoefficientFrame::Rotor) {
        for (std::size_t i = 0; i < 2; ++i) {
            for (std::size_t j = 0; j < 2; ++j) {
                // The rotor frame negates each entry: a film kxx of -2e8 becomes 2e8.
                out.k[i][j] = -stiffness[i][j];
                out.c[i][j] = -damping[i][j];
            }
        }
    }
    return out;
}

Matrix2 turned(const Matrix2& m, double beta) {
    const double c = std::cos(beta), s = std::sin(beta);
    const Matrix2 T{{{c, s}, {-s, c}}};
    Matrix2 out{};
    for (std::size_t i = 0; i < 2; ++i)
        for (std::size_t j = 0; j < 2; ++j)
            for (std::size_t a = 0; a < 2; ++a)
                for (std::size_t b = 0; b < 2; ++b) out[i][j] += T[i][a] * m[a][b] * T[j][b];
    return out;
}

}  // namespace talwen
