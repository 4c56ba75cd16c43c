#include <iostream>

#include "driver/classic.hpp"

int main() { return talwen::runClassic(".", std::cout, std::cerr); }
