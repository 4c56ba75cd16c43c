// The text of the five reports, the data-set trailer and the run's
// completion line.
#pragma once

#include <string>
#include <string_view>

#include "driver/run.hpp"
#include "dynamics/dynamics.hpp"

namespace talwen::report {

// The notice line of every report header.
inline constexpr std::string_view kNotice = "LOZYSKA SLIZGOWE - OBLICZENIA IZOTERMICZNE";

std::string headerCHA(std::string_view name8);
std::string headerWSP(std::string_view name8);
std::string headerSLD(std::string_view name8);  // console and .SLD
std::string headerDYN(std::string_view name8);
std::string headerCIS(std::string_view name8);

std::string resultsCHA(const ScaledResults& s);
std::string resultsWSP(const ScaledResults& s);
std::string recordsDYN(const dynamics::DynamicsResult& d);
std::string recordsCIS(const RunResults& r);
std::string completionSLD();

}  // namespace talwen::report
