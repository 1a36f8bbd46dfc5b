// Program entry: picks the presentation from the environment, runs the program body
// and turns its end (normal, exit code, run-time error, Ctrl-Break) into an exit code.
#pragma once

#include <functional>

namespace platform {

struct ProgramInfo {
    const char* name;         // for messages on standard error
    bool needsTerminal;       // refuse to run without a terminal or the headless display
};

// Runs `body` with a fresh console, keyboard and error state and the display that
// QUORLAN_DISPLAY (or the terminals at hand) selects; returns the exit code.
int runProgram(const ProgramInfo& info, int argc, const char* const* argv, const std::function<void()>& body);

// Whether this run's display is the headless one.
bool headlessDisplay();
// Whether the terminal display runs: standard input and output are terminals and the
// display is not headless. Without it there is no one to answer a prompt.
bool outputIsTerminal();

}  // namespace platform
