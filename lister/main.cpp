#include "brindex.hpp"
#include "platform/display/plain.hpp"
#include "platform/program.hpp"

int main(int argc, char** argv) {
    return platform::runProgram({"brindex", false, platform::makePlainDisplay}, argc, argv, runBrindex);
}
