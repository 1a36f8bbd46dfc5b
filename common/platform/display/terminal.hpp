// The terminal presentation: before the first video mode set the console writes into
// the user's terminal at the cursor like any command-line program; text mode 3 is
// shown full screen in the alternate screen. Every way out restores the terminal.
#pragma once

#include <memory>

#include "platform/display/display.hpp"

namespace platform {

// Takes over the terminal on standard input/output (raw input, output processing off,
// signal handlers). Call only when both are terminals.
std::unique_ptr<Display> makeTerminalDisplay();

}  // namespace platform
