// Mode 13h drawn in the terminal by pixels (kitty graphics, sixel) or block symbols.
// A program that shows graphics calls this once before it runs.
#pragma once

namespace platform {

void useTerminalGraphics();

}  // namespace platform
