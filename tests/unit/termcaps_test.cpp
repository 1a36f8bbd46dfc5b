// Whether the user's terminal can place its cursor, from the host's terminal database:
// the difference between a full screen and plain lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/presentation/terminal/termcaps.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(TermCaps, CursorAddressingByTerminalType) {
    // Two types of our own beside the system's: a glass terminal without cursor
    // addressing and a printing one (the terminal database reads TERMINFO_DIRS first).
    testing_support::TempDir database;
    {
        std::ofstream source(database / "types.src");
        source << "glass-test|a glass terminal that only scrolls,\n\tcols#80, lines#24, bel=^G, cr=\\r, cud1=\\n, ind=\\n,\n"
               << "paper-test|a printing terminal,\n\thc, cols#132, bel=^G, cr=\\r, cud1=\\n, ind=\\n,\n"
               << "screen-test|a terminal that places its cursor,\n\tcols#80, lines#24, cup=\\E[%i%p1%d;%p2%dH, cr=\\r,\n";
    }
    const std::string tic = "tic -x -o '" + database.path().string() + "' '" + (database / "types.src").string() + "' 2>/dev/null";
    if (std::system(tic.c_str()) != 0) GTEST_SKIP() << "tic (ncurses-bin) is needed";
    const std::string dirs = database.path().string() + ":/etc/terminfo:/lib/terminfo:/usr/share/terminfo";
    ::setenv("TERMINFO_DIRS", dirs.c_str(), 1);

    const struct {
        const char* term;
        bool addressable;
    } cases[] = {
        {nullptr, false},  // TERM unset
        {"", false},
        {"dumb", false},
        {"glass-test", false},
        {"paper-test", false},
        {"screen-test", true},
        {"xterm", true},
        {"vt100", true},
        {"no-such-terminal-type", true},  // unknown here: nearly every terminal places its cursor
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::canAddressCursor(c.term), c.addressable) << (c.term ? c.term : "(unset)");
    }
    ::unsetenv("TERMINFO_DIRS");
}

}  // namespace
