// The message of the refusal a call throws, for tests that hold the one line
// a user reads against its expected text.
#pragma once

#include <functional>
#include <string>

#include "io/input_error.hpp"

namespace talwen::testing {

// The message of the `Error` that `f` throws ("" when it throws none); any
// other exception passes on to the test.
template <class Error = input::InputError>
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

}  // namespace talwen::testing
