// The usual ranges of the values of a journal bearing. A value outside them
// is possible but most often a typing or unit mistake (a clearance in
// millimetres where metres are expected): the program warns, and an abort
// names it as the likely cause.
#pragma once

namespace talwen::plausible {

struct Range {
    double low;
    double high;
    bool contains(double v) const { return v >= low && v <= high; }
};

inline constexpr Range kClearanceRatio{2e-4, 1e-2};  // 2·CR/D [-]
inline constexpr Range kLengthRatio{0.1, 2.0};       // L/D [-]
inline constexpr Range kViscosity{1e-4, 10.0};       // [Pa·s]
inline constexpr Range kDiameter{1e-3, 5.0};         // D [m]
inline constexpr Range kSpeed{1.0, 1e5};             // OBR [rpm]

}  // namespace talwen::plausible
