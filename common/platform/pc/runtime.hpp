// Program end and the run-time I/O error check.
//
// Ending the program is an exception caught in main, so a whole program run can
// execute inside a test and the terminal is always restored on the way out.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/doserrors.hpp"

namespace platform {

struct ProgramEnd {
    int exitCode = 0;
    // A line the user must still see after a full-screen display is left
    // ("Runtime error 100"); empty for an ordinary end.
    std::string finalMessage;
    // What the message followed on its screen row when it came mid-row (the name of the
    // file being read when a load failed): shown on the row above it.
    std::string context;
};

// Ends the program with an exit code. Never returns.
[[noreturn]] void endProgram(int exitCode, std::string finalMessage = {});

// Writes "Runtime error N" and a line end on the console and ends with code N.
[[noreturn]] void runtimeError(int code);

// I/O error state of the file and device operations. While checking is on (the
// default) a failing operation ends the program at once through runtimeError; while
// it is off the code is kept until ioResult() reads and clears it.
class IoCheckOff {
public:
    IoCheckOff();
    ~IoCheckOff();
    IoCheckOff(const IoCheckOff&) = delete;
    IoCheckOff& operator=(const IoCheckOff&) = delete;

private:
    bool previous_;
};

// Every file and device operation reports here: 0 for success, else its DOS code.
void ioReport(int code);
// Reads and clears the pending error code (the one kept while checking was off).
int ioResult();

// Acts on a pending Ctrl-Break: drops waiting keys, writes "^C" and a line end, and
// ends the program with exit code 255. Key reads, console output and the file
// services call it, so a break never waits for the next key.
void checkBreak();

// Resets the error state (start of a program run).
void resetRuntime();

}  // namespace platform
