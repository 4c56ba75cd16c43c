// The real executable on the reference data sets with each solver code path
// forced through TALWEN_SOLVER_PATH: every path this processor runs must
// write the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>

#include "pressure/relaxation.hpp"
#include "support/workdir.hpp"

namespace talwen::pressure::relaxation {
void PrintTo(Path p, std::ostream* os);
}  // namespace talwen::pressure::relaxation

namespace {

using talwen::pressure::relaxation::Path;
using talwen::testing::readFile;
using talwen::testing::WorkDir;
namespace relaxation = talwen::pressure::relaxation;

const std::filesystem::path kReference = std::filesystem::path(TALWEN_TEST_DATA) / "reference";

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
};

struct PathRun {
    WorkDir wd;
    WorkDir::Result result;
};

void runReference(const std::string& name, const std::string& path, PathRun& r) {
    r.wd.setName(name);
    r.wd.putDataSet(name, readFile(kReference / name / (name + ".DAN")));
    const ScopedEnv env("TALWEN_SOLVER_PATH", path);
    r.result = r.wd.run(TALWEN_EXE);
}

void expectReferenceOutputs(const std::string& name, const PathRun& r) {
    const auto ref = kReference / name;
    EXPECT_EQ(r.result.status, std::stoi(readFile(ref / "exit.txt")));
    EXPECT_EQ(r.result.out, readFile(ref / "console.txt"));
    for (const char* ext : {".CHA", ".WSP", ".SLD", ".DYN", ".CIS"})
        EXPECT_EQ(r.wd.report(name, ext), readFile(ref / (name + ext))) << "report " << ext;
}

class ForcedPath : public ::testing::TestWithParam<std::tuple<std::string, Path>> {};

TEST_P(ForcedPath, WritesTheReferenceOutputs) {
    const auto& [name, path] = GetParam();
    if (!relaxation::supported(path))
        GTEST_SKIP() << "this processor has no " << relaxation::name(path);
    PathRun r;
    runReference(name, relaxation::name(path), r);
    // nothing on standard error but, for a run the calculation ends early, its reason
    if (r.result.status == 0)
        EXPECT_EQ(r.result.err, "");
    else
        EXPECT_TRUE(r.result.err.starts_with("talwen: DAN/" + name + ".DAN: aborted: ")) << r.result.err;
    expectReferenceOutputs(name, r);
}

INSTANTIATE_TEST_SUITE_P(
    DataSets, ForcedPath,
    ::testing::Combine(::testing::Values("CYL2G001", "MIXFMT01", "FOUR4W01", "ILEP2HVY",
                                         "LOB3W001", "FLEXRB01", "ABSTART1", "ABSOR002"),
                       ::testing::Values(Path::Scalar, Path::Portable, Path::Avx2, Path::Avx512)),
    [](const ::testing::TestParamInfo<ForcedPath::ParamType>& info) {
        return std::get<0>(info.param) + "_" + relaxation::name(std::get<1>(info.param));
    });

// A path the program does not know is named on standard error; the run goes
// on with the widest path and its reports are unchanged.
TEST(ForcedPathName, UnknownNameIsReportedAndTheRunCompletes) {
    PathRun r;
    runReference("CYL2G001", "sse9", r);
    EXPECT_NE(r.result.err.find("TALWEN_SOLVER_PATH=sse9: unknown solver path"), std::string::npos)
        << r.result.err;
    expectReferenceOutputs("CYL2G001", r);
}

}  // namespace
