#include "brindex.hpp"
#include "platform/program/program.hpp"

namespace {

constexpr const char* Usage =
    "Usage: brindex [/f]\n"
    "       brindex --help | -h | /?\n"
    "       brindex --version\n"
    "Lists the WarCraft II map files (*.PUD) of the current directory: on the screen\n"
    "a page at a time, or with /f into BRINDEX.TXT. See brindex(1).\n";

}  // namespace

int main(int argc, char** argv) {
    return platform::runProgram({"brindex", false, platform::plainOutput(), Usage}, argc, argv, runBrindex);
}
