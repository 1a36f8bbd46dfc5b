// The terminal presentation: before the first video mode set the console writes into
// the user's terminal at the cursor like any command-line program; text mode 3 is
// shown full screen in the alternate screen. Every way out restores the terminal.
#pragma once

#include <memory>

#include "platform/presentation/presentation.hpp"

namespace platform {

// A presentation on the terminal that `inputFd` reads keys from and `outputFd` shows
// the screen on (standard input and output for the programs, a pseudo-terminal in
// tests). start() takes the terminal over (raw input, output processing off, signal
// handlers); finish() gives it back. Without `cursorAddressing` (a terminal that
// cannot place its cursor) the console is written in plain lines and never full screen.
std::unique_ptr<Presentation> makeTerminalPresentation(int inputFd, int outputFd, bool cursorAddressing = true);

}  // namespace platform
