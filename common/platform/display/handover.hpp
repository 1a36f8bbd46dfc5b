// Handing the terminal to a child program and taking it back. The child gets the
// terminal in the state the user had it (normal screen, cursor visible, the user's
// settings); taking it back makes it raw again and redraws the whole screen. Both do
// nothing unless the terminal presentation runs.
#pragma once

namespace platform {

void suspendTerminal();
void resumeTerminal();

}  // namespace platform
