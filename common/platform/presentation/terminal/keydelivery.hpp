// Decoded keys on their way to the PC's keyboard, shared by the terminal and the Windows
// console: while the screen cannot be seen (its window too small) keys wait, so that
// nothing is done that the user could not see.
#pragma once

#include <vector>

#include "platform/presentation/terminal/keydecoder.hpp"

namespace platform {

// Queues `keys` in the PC's keyboard, in order, or with `hold` leaves the keys in
// `keys` for a later call; a Ctrl-Break is asked for at once all the same, and a
// refused key is dropped. True when a key was refused: the PC beeps at it.
bool deliverKeys(std::vector<DecodedKey>& keys, bool hold);

}  // namespace platform
