// The Windows console presentation: the PC text screen on the console's cells in a
// screen buffer of its own, keys from the console's input records, mode 13h as block
// symbols. Every way out gives the console back as the user had it.
#pragma once

#include <memory>

#include "platform/presentation/presentation.hpp"

namespace platform {

// A presentation on the process's console (its standard input and output handles).
// start() takes the console over (a screen buffer of 80 x 25, raw input); finish()
// gives back the original buffer, its modes and cursor.
std::unique_ptr<Presentation> makeConsolePresentation();

}  // namespace platform
