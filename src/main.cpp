#include "frontend/cli.hpp"
#include "io/platform.hpp"

int main(int argc, char** argv) {
    talwen::platform::binaryConsole();  // the console text byte for byte on every system
    return talwen::frontend::main(argc, argv);
}
