// What the user's terminal type says it can do, from the host's terminal database.
#pragma once

#include <string>

namespace platform {

// Whether a terminal of type `term` (the TERM variable; null when unset) can place the
// cursor anywhere, which a full-screen program needs: not when TERM is unset or empty,
// nor for "dumb" and other types that the database describes without cursor addressing
// (or as hard copy). A type the database does not know is taken to be able to: nearly
// every terminal in use speaks the xterm dialect.
bool canAddressCursor(const char* term);

// The erases a terminal type has that the full screen can use: every cell there has
// colours of its own, so only where erased cells take the current background ("bce"),
// and only in the ANSI forms the screen writer sends.
struct TerminalErases {
    bool toEndOfLine = false;  // ESC [ K
    bool characters = false;   // ESC [ n X
    std::string clear;         // clears the screen and homes the cursor; empty: none
};
TerminalErases erasesFor(const char* term);

}  // namespace platform
