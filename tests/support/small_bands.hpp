// Crews that cut even small wedges into bands (see pressure/crew.hpp), for
// as long as the object lives.
#pragma once

#include "pressure/relaxation.hpp"

namespace talwen::testing {

class SmallBands {
public:
    SmallBands() : saved_(pressure::relaxation::bandNodes()) { pressure::relaxation::setBandNodes(1); }
    ~SmallBands() { pressure::relaxation::setBandNodes(saved_); }
    SmallBands(const SmallBands&) = delete;
    SmallBands& operator=(const SmallBands&) = delete;

private:
    int saved_;
};

}  // namespace talwen::testing
