// The limits a data set must keep before the calculation starts.
#pragma once

#include <string_view>

#include "io/input_error.hpp"
#include "model/data_set.hpp"

namespace talwen::input {

// Refuses a data set that the model cannot compute, before any calculation:
// throws InputError whose message names the record, the item, its value and
// the limit.
void validate(const DataSet& ds, std::string_view label);

}  // namespace talwen::input
