#include "catalogue.hpp"
#include "commandloop.hpp"
#include "platform/display/terminalgraphics.hpp"
#include "platform/program.hpp"

int main(int argc, char** argv) {
    platform::useTerminalGraphics();
    return platform::runProgram({"quorlan", true}, argc, argv, [] {
        resetManagerState();
        startup();
        commandLoop();
    });
}
