/*
 * Builds the text of `talwen --version` from the build commit, the compiler and target read from
 * predefined macros, and the pressure solver's vector paths.
 */
#include "app/build_info.hpp"

#include "app/context.hpp"
#include "app/build_commit.hpp"  // generated at build time (cmake/build_commit.cmake)
#include "pressure/relaxation.hpp"

namespace talwen::app {

namespace relaxation = pressure::relaxation;

const char* buildCommit() { return TALWEN_BUILD_COMMIT; }

// The name comes from predefined macros of Clang or GCC. Clang is tested first because it also
// defines __GNUC__.
std::string compilerName() {
#if defined(__clang__)
    std::string name = std::string("Clang ") + __clang_version__;
#elif defined(__GNUC__)
    std::string name = "GCC " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
                       std::to_string(__GNUC_PATCHLEVEL__);
#else
    std::string name = "unknown compiler";
#endif
#if defined(__x86_64__)
    name += " (x86_64";
#elif defined(__aarch64__)
    name += " (aarch64";
#else
    name += " (";
#endif
#if defined(_WIN32)
    name += " Windows)";
#elif defined(__linux__)
    name += " Linux)";
#else
    name += ")";
#endif
    return name;
}

std::string versionText() {
    std::string text = std::string("talwen ") + programVersion() + "\n";
    text += std::string("commit ") + buildCommit() + "\n";
    text += "compiler " + compilerName() + "\n";
    text += "vector paths";
    // Every path compiled in is listed, followed by the one the running processor selects, in
    // parentheses.
    for (relaxation::Path p : relaxation::compiledPaths()) text += std::string(" ") + relaxation::name(p);
    text += std::string(" (this processor: ") + relaxation::name(relaxation::activePath()) + ")";
    return text;
}

}  // namespace talwen::app
