// libFuzzer target: the data-set reader, the checks and the derived
// quantities (see targets.hpp).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        talwen::fuzz::dataSet(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const talwen::fuzz::PropertyFailure& e) {
        std::fprintf(stderr, "property failed: %s\n", e.what());
        std::abort();
    }
    return 0;
}
