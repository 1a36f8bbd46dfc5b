#include "catalogue.hpp"
#include "commandloop.hpp"
#include "platform/program.hpp"

int main(int argc, char** argv) {
    return platform::runProgram({"quorlan", true}, argc, argv, [] {
        resetManagerState();
        startup();
        commandLoop();
    });
}
