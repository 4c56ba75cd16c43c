// The memory the grid arrays of a data set need, checked against a budget
// before anything is allocated, and memory sizes as the user writes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/input_error.hpp"
#include "model/data_set.hpp"

namespace talwen::input {

// Bytes of the grid arrays of one calculation of `ds` (the work arrays and
// the pressure field kept for the reports), computed without overflow from
// the grid sizes of a data set that passed validate().
double gridBytes(const DataSet& ds);

// "512 MiB", "4.0 GiB", "12 KiB": a size for messages.
std::string bytesText(double bytes);

// Refuses (InputError naming the sizes) a data set whose grid arrays would
// need more than `limitBytes`, or `concurrent` calculations of it at once
// more than that together.
void checkMemory(const DataSet& ds, std::uint64_t limitBytes, std::string_view label, unsigned concurrent = 1);

// A memory size: a whole or decimal number with an optional unit K, M, G or
// T (powers of 1024; "KiB", "MB", "g" ... are read the same), bytes without a
// unit. Throws InputError naming the text for anything else, a size of 0 or
// one beyond 2^62 bytes.
std::uint64_t parseMemorySize(std::string_view text);

}  // namespace talwen::input
