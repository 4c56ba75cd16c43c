// The text of the five reports, the data-set trailer and the run's
// completion line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/results.hpp"

namespace talwen::report {

// The notice line of every report header.
inline constexpr std::string_view kNotice = "LOZYSKA SLIZGOWE - OBLICZENIA IZOTERMICZNE";

std::string headerCHA(std::string_view name8);
std::string headerWSP(std::string_view name8);
std::string headerSLD(std::string_view name8);  // console and .SLD
std::string headerDYN(std::string_view name8);
std::string headerCIS(std::string_view name8);

std::string resultsCHA(const OperatingResults& s);
std::string resultsWSP(const OperatingResults& s);
std::string recordsDYN(const DynamicsResult& d);
// `P0` is the pressure unit [Pa] of the fields.
std::string recordsCIS(const std::vector<FilmField>& wedges, double P0);
std::string completionSLD();

}  // namespace talwen::report
