#include "brindex.hpp"
#include "platform/program.hpp"

int main(int argc, char** argv) { return platform::runProgram({"brindex", false}, argc, argv, runBrindex); }
