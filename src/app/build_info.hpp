// What this executable is: the version, the commit it was built from, the
// compiler and the vector paths of the pressure solver compiled in (and which
// of them this processor runs). Printed by `talwen --version`.
#pragma once

#include <string>

namespace talwen::app {

// The commit the build was made from ("unknown" outside a git checkout; a
// "+" after it: with changes not committed).
const char* buildCommit();

// The compiler and its version, e.g. "GCC 12.2.0".
std::string compilerName();

// Four lines (no newline after the last):
//   talwen 0.1.0
//   commit 1234abcd5678
//   compiler GCC 12.2.0 (x86_64 Linux)
//   vector paths scalar portable avx2 avx512 (this processor: avx512)
std::string versionText();

}  // namespace talwen::app
