// Every input the fuzz targets once failed on, replayed through the same
// bodies (targets.hpp): refused or accepted, but no property broken and no
// crash (the sanitizer build of the tests catches memory and UB faults).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz/targets.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kFuzz = fs::path(TALWEN_TEST_DATA) / ".." / "fuzz";

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int replay(const std::string& target, void (*body)(std::string_view)) {
    int n = 0;
    for (const char* folder : {"regressions", "seeds"}) {
        const fs::path dir = kFuzz / folder / target;
        if (!fs::exists(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir)) {
            SCOPED_TRACE(e.path().string());
            EXPECT_NO_THROW(body(readFile(e.path())));
            ++n;
        }
    }
    return n;
}

TEST(FuzzRegressions, DataSetInputs) {
    replay("data_set", talwen::fuzz::dataSet);
    // the reference data sets, the fuzzer's seeds
    for (const auto& e : fs::directory_iterator(fs::path(TALWEN_TEST_DATA) / "reference")) {
        const std::string name = e.path().filename().string();
        if (!e.is_directory()) continue;
        EXPECT_NO_THROW(talwen::fuzz::dataSet(readFile(e.path() / (name + ".DAN")))) << name;
    }
}

TEST(FuzzRegressions, CommandLineInputs) { EXPECT_GT(replay("command_line", talwen::fuzz::commandLine), 0); }

}  // namespace
