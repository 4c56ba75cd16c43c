// The memory a calculation of a data set needs, checked against a budget
// before anything is allocated, and memory sizes as the user writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "io/input_error.hpp"
#include "model/data_set.hpp"
#include "pressure/relaxation.hpp"

namespace talwen::input {

// Bytes of the grid arrays of one calculation of `ds` (the work arrays and
// the pressure field kept for the reports), computed without overflow from
// the grid sizes of a data set that passed validate().
double gridBytes(const DataSet& ds);

// Bytes one calculation of `ds` allocates at most on `threads` threads with
// the relaxation path `path` (none: the widest the processor runs): the grid
// arrays, each thread's scratch arrays and relaxation layout, the wedges'
// own pressure fields of threads side by side and the bands of the crews of
// one round of solutions.
double calculationBytes(const DataSet& ds, unsigned threads,
                        std::optional<pressure::relaxation::Path> path = std::nullopt);

// "512 MiB", "4.0 GiB", "12 KiB": a size for messages.
std::string bytesText(double bytes);

// Refuses (InputError, one line naming the label and the sizes) a data set
// whose calculation would need more than `limitBytes`, or `concurrent`
// calculations of it at once more than that together, on `threads` threads
// in all (the command's: calculations at once take one each, the rest join
// them).
void checkMemory(const DataSet& ds, std::uint64_t limitBytes, std::string_view label, unsigned concurrent = 1,
                 unsigned threads = 1, std::optional<pressure::relaxation::Path> path = std::nullopt);

// A memory size: a whole or decimal number with an optional unit K, M, G or
// T (powers of 1024; "KiB", "MB", "g" ... are read the same), bytes without a
// unit. Throws InputError naming the text for anything else, a size of 0 or
// one beyond 2^62 bytes.
std::uint64_t parseMemorySize(std::string_view text);

}  // namespace talwen::input
