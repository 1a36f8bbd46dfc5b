#include "catalogue.hpp"
#include "commandloop.hpp"
#include "platform/program/program.hpp"

namespace {

constexpr const char* Usage =
    "Usage: quorlan\n"
    "       quorlan --help | -h | /?\n"
    "       quorlan --version\n"
    "Full-screen catalogue manager for the WarCraft II map files (*.PUD) of the\n"
    "current directory: view, edit and print their descriptions, show their layout,\n"
    "erase them or open them in WAR2EDIT.EXE. Esc quits. See quorlan(1).\n";

}  // namespace

int main(int argc, char** argv) {
    return platform::runProgram({"quorlan", true, platform::terminalPictures(), Usage}, argc, argv, [] {
        resetManagerState();
        startup();
        commandLoop();
    });
}
