// Quorlan on terminals that are hostile or slow, through a fake terminal on a
// pseudo-terminal: pixel sizes no screen has, answers to the graphics query that come
// in pieces, and a child program (the editor) that leaves modes on.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pudgen.hpp"
#include "support/fake_terminal.hpp"
#include "support/picture_decoders.hpp"
#include "support/temp_dir.hpp"

using testing_support::FakeTerminal;
using testing_support::ReplyPart;
using testing_support::TempDir;
using testing_support::TerminalModes;

namespace {

// The main screen's help row, drawn whenever the main screen is.
constexpr const char* MainScreen = "=Quit";
constexpr const char* KittyOk = "\x1b_Gi=31;OK\x1b\\";
constexpr const char* Attributes = "\x1b[?62;22c";

class HostileTerminalTest : public ::testing::Test {
protected:
    HostileTerminalTest() {
        pudgen::MapSpec mapSpec;
        mapSpec.description = "A map";
        mapSpec.side = 32;
        pudgen::writeMap(folder / "MAP1.PUD", mapSpec);
        editor("/bin/true");
        testing_support::writeFile(folder / "TEMPLATE.TXT", "Players:\r\n");  // D then starts the editor at once
    }
    void editor(const std::string& path) { testing_support::writeFile(folder / "QUORLAN.CFG", path + "\r\n"); }

    TempDir folder;
};

// However big a window the terminal claims, the picture is drawn at a size a screen
// can have, in little memory: an implausible size counts as none, and the other
// source of the size (the ioctl or the answer) is taken instead.
TEST_F(HostileTerminalTest, ImplausiblePixelSizesDrawSmallPictures) {
    const struct {
        const char* what;
        int pixelWidth, pixelHeight;  // from TIOCGWINSZ
        std::string answer;
        std::uint32_t width, height;  // the size the kitty picture is sent at
    } cases[] = {
        {"65535 x 65535 from the ioctl", 65535, 65535, std::string(KittyOk) + Attributes, 320, 200},
        {"60000 x 60000 in the answer", 0, 0, std::string(KittyOk) + "\x1b[4;60000;60000t" + Attributes,
         320, 200},
        {"the answer's size instead of the ioctl's", 65535, 65535,
         std::string(KittyOk) + "\x1b[4;750;1200t" + Attributes, 960, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTerminal terminal(100, 30, c.pixelWidth, c.pixelHeight, {{0, c.answer}});
        terminal.run(QUORLAN_BIN, folder.path());
        ASSERT_TRUE(terminal.waitFor(MainScreen));
        terminal.type("v");
        ASSERT_TRUE(terminal.waitFor("\x1b_Ga=T,"));
        ASSERT_TRUE(terminal.waitFor("\x1b\\"));  // the end of its first chunk
        const std::string shown = terminal.output();
        const auto commands = pictures::readKitty(std::string_view(shown).substr(shown.rfind("\x1b_Ga=T,")));
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(pictures::kittyPictureSize(commands.front()), std::make_pair(c.width, c.height));
        terminal.type("\x1b");
        EXPECT_TRUE(terminal.waitFor(MainScreen)) << "Esc leaves the picture";
        // A picture at 65535 pixels would take gigabytes; the program itself, under the
        // sanitizers, some tens of megabytes.
        EXPECT_LT(terminal.peakResidentKilobytes(), 200 * 1024);
        terminal.type("\x1b");
        EXPECT_EQ(terminal.waitForExit().exitCode, 0);
    }
}

// An answer that a slow link delivers in two pieces 300 ms apart is still an answer:
// none of it becomes keys (its G would start the browse mode, any key would end the
// picture), so the picture stays until the user types one.
TEST_F(HostileTerminalTest, AnswersSplitOverASlowLinkNeverBecomeKeys) {
    const std::string all = std::string(KittyOk) + "\x1b[4;600;960t" + Attributes;
    const struct {
        const char* what;
        std::size_t cut;  // where the answers are split
    } cases[] = {
        {"after the Esc", 1},
        {"after the kitty answer's introducer", 3},
        {"inside the size", std::string(KittyOk).size() + 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTerminal terminal(100, 30, 0, 0, {{0, all.substr(0, c.cut)}, {300, all.substr(c.cut)}});
        terminal.run(QUORLAN_BIN, folder.path());
        ASSERT_TRUE(terminal.waitFor(MainScreen));
        terminal.type("v");
        EXPECT_FALSE(terminal.waitFor(MainScreen, 1.5)) << "the picture went by itself";
        terminal.type(" ");
        EXPECT_TRUE(terminal.waitFor(MainScreen)) << "a key ends the picture";
        terminal.type("\x1b");
        EXPECT_EQ(terminal.waitForExit().exitCode, 0) << "the main screen, not the browse mode, took Esc";
    }
}

// An editor that turns on modes and ends without turning them off: the main screen
// is drawn in ASCII again, Ctrl-C interrupts, and the shell gets the terminal back
// with the modes as they were before the program ran.
TEST_F(HostileTerminalTest, ModesAChildLeavesOnAreTurnedOff) {
    const struct {
        const char* what;
        const char* modes;
    } cases[] = {
        {"DEC line drawing in G0", "\x1b(0"},
        {"DEC line drawing shifted in from G1", "\x1b)0\x0e"},
        {"modifyOtherKeys 2", "\x1b[>4;2m"},
        {"kitty keyboard flags pushed", "\x1b[>1u\x1b[>31u"},
        {"kitty keyboard flags set", "\x1b[=1;1u"},
        {"reverse video", "\x1b[?5h"},
        {"everything at once", "\x1b(0\x1b)0\x0e\x1b[>4;2m\x1b[>1u\x1b[?5h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto script = folder / "rude-editor";
        testing_support::writeFile(script, std::string("#!/bin/sh\nprintf '") + c.modes + "'\necho ran >>\"$0.ran\"\n");
        ::chmod(script.c_str(), 0755);
        std::filesystem::remove(folder / "rude-editor.ran");
        editor(script.string());

        FakeTerminal terminal(100, 30, 0, 0);
        const TerminalModes before = terminal.modes();
        terminal.run(QUORLAN_BIN, folder.path());
        ASSERT_TRUE(terminal.waitFor(MainScreen));
        terminal.type("d");
        ASSERT_TRUE(terminal.waitFor(MainScreen)) << "the main screen after the editor";
        EXPECT_TRUE(std::filesystem::exists(folder / "rude-editor.ran")) << "the editor ran";
        const TerminalModes after = terminal.modes();
        EXPECT_EQ(after.garbled, 0) << "letters drawn as lines";
        EXPECT_EQ(after.modifyOtherKeys, 0);
        EXPECT_EQ(after.kitty(), 0);
        EXPECT_FALSE(after.reverseVideo);

        terminal.typeCtrlC();
        EXPECT_EQ(terminal.waitForExit().exitCode, 255) << "Ctrl-C is Ctrl-Break";
        TerminalModes end = terminal.modes();
        // G1 may keep line drawing (the Linux console's own default) once it is shifted
        // out of use.
        end.g1 = before.g1;
        EXPECT_EQ(end, before) << "the shell's terminal as it was";
    }
}

}  // namespace
