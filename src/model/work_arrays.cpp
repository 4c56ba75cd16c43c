/*
 * Sizes each work array from the grid layout: line arrays by totalLines, scratch by mostLines or
 * axialLines, two-dimensional arrays by both.
 */
#include "model/work_arrays.hpp"

namespace talwen {

WorkArrays::WorkArrays(const GridLayout& g)
    : DI(g.totalLines), EI(g.totalLines), F1I(g.totalLines), WI(g.totalLines), H(g.totalLines),
      DHQ(g.totalLines), POM1(g.mostLines), POM5(g.axialLines), P(g.totalLines, g.axialLines),
      POM2(g.mostLines, g.axialLines) {}

}  // namespace talwen
