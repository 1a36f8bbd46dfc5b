// The Unix conventions both programs keep: --help (also -h and DOS's /?) and
// --version answer on standard output and end with 0 before anything else happens;
// every other argument keeps its meaning.
#include <gtest/gtest.h>

#include <termios.h>

#include <filesystem>
#include <string>

#include "support/fake_terminal.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

using testing_support::TempDir;

namespace {

struct Program {
    const char* name;
    const char* path;
};
const Program Programs[] = {{"quorlan", QUORLAN_BIN}, {"brindex", BRINDEX_BIN}};

TEST(Conventions, HelpAndVersionAnswerAndTouchNothing) {
    const struct {
        const char* argument;
        const char* begins;  // the first line, after the program's name
    } cases[] = {
        {"--help", "Usage: "}, {"-h", "Usage: "}, {"/?", "Usage: "}, {"--version", ""},
    };
    for (const Program& program : Programs) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(program.name) + " " + c.argument);
            TempDir folder;  // empty: quorlan would ask for an editor, brindex list nothing
            const auto result = testing_support::runBinary(program.path, {c.argument}, folder.path(), {});
            EXPECT_EQ(result.exitCode, 0);
            const std::string first = result.out.substr(0, result.out.find('\n'));
            if (*c.begins) {
                EXPECT_TRUE(first.starts_with(std::string(c.begins) + program.name)) << first;
                EXPECT_NE(result.out.find("--version"), std::string::npos);
            } else {
                EXPECT_EQ(first, std::string(program.name) + " 1.0.0");
            }
            EXPECT_EQ(result.err, "");
            EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "something was written in the folder";
        }
    }
    // Any other argument is the program's own: /f still lists into BRINDEX.TXT.
    TempDir folder;
    const auto listed = testing_support::runBinary(BRINDEX_BIN, {"/f"}, folder.path(), {});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out.find("Usage"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder / "BRINDEX.TXT"));
}

// On a terminal too: the usage is all that is written, with no sequence to take the
// screen, and the terminal's settings are never changed.
TEST(Conventions, HelpOnATerminalTakesNothingOver) {
    for (const Program& program : Programs) {
        SCOPED_TRACE(program.name);
        TempDir folder;
        testing_support::FakeTerminal terminal(80, 25, 0, 0);
        const termios before = terminal.settings();
        terminal.run(program.path, folder.path(), {}, {"--help"});
        EXPECT_EQ(terminal.waitForExit().exitCode, 0);
        const std::string shown = terminal.output();
        EXPECT_NE(shown.find("Usage: "), std::string::npos);
        EXPECT_EQ(shown.find('\x1b'), std::string::npos) << testing::PrintToString(shown);
        const termios after = terminal.settings();
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_oflag, before.c_oflag);
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
}

}  // namespace
