#include "film/viscosity.hpp"

namespace talwen::film {

namespace {

// One segment ETA = A / T - B, valid up to (and including) the upper bound.
struct Segment {
    double upper;
    double A;
    double B;
};

// The coefficients are the stored single-precision values widened to double
// where the oil laws were tabulated that way.
constexpr Segment kLaw2[] = {
    {40.0, 2.440000057220459, 0.026000000536441803},
    {70.0, 2.240000009536743, 0.020999999716877937},
    {100.0, 1.4465999603271484, 0.00966},
    {1.0e300, 0.6600000262260437, 0.0018},
};

constexpr Segment kLawOther[] = {
    {40.0, 4.306600093841553, 0.06366000324487686},
    {70.0, 2.785900115966797, 0.02565000019967556},
    {140.0, 1.2807199954986572, 0.004147999919950962},
    {1.0e300, 1.399999976158142, 0.005},
};

}  // namespace

double LEPFUN(double TEMP, int ILEP) {
    const double T = TEMP > 250.0 ? 250.0 : TEMP;
    const Segment* law = ILEP == 2 ? kLaw2 : kLawOther;
    int s = 0;
    while (s < 3 && T > law[s].upper) ++s;
    return law[s].A / T - law[s].B;
}

}  // namespace talwen::film
