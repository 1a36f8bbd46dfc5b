#include "platform/presentation/terminal/termcaps.hpp"

#include <unistd.h>

#include <string>
#include <string_view>

// After the system headers: term.h defines many short lower-case macros.
#include <curses.h>
#include <term.h>

namespace platform {

bool canAddressCursor(const char* term) {
    if (term == nullptr || *term == '\0') return false;
    if (std::string_view(term) == "dumb") return false;  // even where no database is installed
    int found = 0;
    // Fails with 1 for a hard-copy terminal (whose description it keeps all the same),
    // 0 for a type it does not know, -1 without a database.
    const bool loaded = ::setupterm(term, STDOUT_FILENO, &found) == OK;
    bool addressable = !loaded && found != 1;
    if (loaded) {
        const char* address = ::tigetstr("cup");
        addressable = address != nullptr && address != reinterpret_cast<const char*>(-1) && ::tigetflag("hc") <= 0;
    }
    if (cur_term != nullptr) ::del_curterm(cur_term);
    return addressable;
}

TerminalErases erasesFor(const char* term) {
    TerminalErases erases;
    if (term == nullptr || *term == '\0' || std::string_view(term) == "dumb") return erases;
    int found = 0;
    if (::setupterm(term, STDOUT_FILENO, &found) == OK && ::tigetflag("bce") > 0) {
        const auto capability = [](const char* name) -> std::string_view {
            const char* value = ::tigetstr(name);
            return value == nullptr || value == reinterpret_cast<const char*>(-1) ? std::string_view{} : value;
        };
        erases.toEndOfLine = capability("el") == "\x1b[K";
        erases.characters = capability("ech") == "\x1b[%p1%dX";
        if (capability("clear") == "\x1b[H\x1b[2J") erases.clear = capability("clear");
    }
    if (cur_term != nullptr) ::del_curterm(cur_term);
    return erases;
}

}  // namespace platform
