#include "frontend/cli.hpp"

int main(int argc, char** argv) { return talwen::frontend::main(argc, argv); }
