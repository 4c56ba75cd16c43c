// Input that is refused: a control file, data set, value, name or command-line
// argument that cannot be used. The message is the one line the user sees,
// naming the file and, where there is one, the line, record and item, e.g.
// "DAN/TEST0001.DAN line 27: record F item 3 (IMAX): 'abc' is not an integer".
#pragma once

#include <stdexcept>

namespace talwen::input {

class InputError : public std::runtime_error {
    using runtime_error::runtime_error;
};

}  // namespace talwen::input
