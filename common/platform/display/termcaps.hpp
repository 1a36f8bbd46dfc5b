// What the user's terminal type says it can do, from the host's terminal database.
#pragma once

namespace platform {

// Whether a terminal of type `term` (the TERM variable; null when unset) can place the
// cursor anywhere, which a full-screen program needs: not when TERM is unset or empty,
// nor for "dumb" and other types that the database describes without cursor addressing
// (or as hard copy). A type the database does not know is taken to be able to: nearly
// every terminal in use speaks the xterm dialect.
bool canAddressCursor(const char* term);

}  // namespace platform
