// Program entry: picks the presentation from the environment, runs the program body
// and turns its end (normal, exit code, run-time error, Ctrl-Break) into an exit code.
#pragma once

#include <functional>
#include <memory>

#include "platform/program/plugins.hpp"

namespace platform {

struct ProgramInfo {
    const char* name;    // for messages on standard error
    bool needsTerminal;  // keys from a terminal on standard input are needed
    // What the program adds to the terminal and headless presentations.
    PresentationPlugins plugins = {};
    // What --help prints: the usage lines and a line or two on what the program does.
    const char* usage = "";
};

// Whether the arguments ask for the usage (--help, -h, or DOS's /?) or the version
// (--version), which every Unix program answers. Any other argument is the program's.
enum class InfoRequest { None, Help, Version };
InfoRequest infoRequested(int argc, const char* const* argv);

// Runs `body` with a fresh console, keyboard and error state and the presentation that
// QUORLAN_DISPLAY (or the terminals at hand) selects; returns the exit code. Asked for
// help or the version, it prints that on standard output and returns 0 before anything
// else: no terminal is taken, nothing in the folder is read or written.
int runProgram(const ProgramInfo& info, int argc, const char* const* argv, const std::function<void()>& body);

}  // namespace platform
