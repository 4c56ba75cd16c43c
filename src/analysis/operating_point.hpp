// One operating point computed in-process: from a data set to its named
// results.
#pragma once

#include "analysis/task_pool.hpp"
#include "model/data_set.hpp"
#include "model/events.hpp"
#include "model/results.hpp"

namespace talwen::analysis {

// Applies the viscosity law, derives the quantities of the calculation,
// searches the equilibrium and computes the results there. The data set must
// have passed the input checks. Progress goes to `events` as data. A
// calculation that stops early returns its outcome with the results left
// empty; it never throws for a numerical end. A static result that is not
// finite ends it as NonFiniteResult (the dynamics may legitimately print
// values that are not finite: no stability limit, roots not found). The
// wedges' pressure solutions use up to exec.threads threads, with the same
// results and events; a request on exec.cancel ends it as Interrupted within
// one solver sweep.
//
// A tilting-pad bearing (LKL = 0 with pads) is computed by
// computeTiltingPad and given in the same fields: the reduced coefficients
// where a fixed bore has its own, the pads' fields as its wedges, the pads
// themselves in `tiltingPads`. Its dynamics come from the synchronously
// reduced coefficients: the stability of a rotor on tilting pads belongs to
// the eigenvalues of rotor and pads together, which this does not compute.
OperatingPoint computeOperatingPoint(const DataSet& ds, EventSink& events, const ExecutionContext& exec = {});

}  // namespace talwen::analysis
