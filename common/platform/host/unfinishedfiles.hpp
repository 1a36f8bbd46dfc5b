// Host files being written under a name that must not outlive the program: the
// temporary of a replacement, say. A signal that ends the program removes them, so that
// a killed run leaves nothing behind.
#pragma once

namespace platform {

// Notes a file to remove should the program be ended by a signal. The name is taken as
// given (relative ones to the current folder, which the program never changes). Gives
// false when there is no room for it.
bool noteUnfinishedFile(const char* hostName);
// The file is finished (put in place) or gone: it is no longer removed.
void forgetUnfinishedFile(const char* hostName);
// Removes every file still noted. Async-signal-safe (only unlink() on POSIX), for the
// handlers of the signals that end the program.
void removeUnfinishedFiles();

}  // namespace platform
