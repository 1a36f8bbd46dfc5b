// The terminal presentation driven in-process through a pseudo-terminal: what it
// writes, the keys it takes, and the terminal settings it leaves at each step.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/presentation/presentation.hpp"
#include "platform/presentation/services.hpp"
#include "platform/presentation/terminal/terminal.hpp"

#include "support/pseudo_terminal.hpp"

namespace {

class TerminalPtyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testing_support::openPseudoTerminal(master_, slave_));
        ASSERT_EQ(::tcgetattr(slave_, &userSettings_), 0);
        platform::console().reset();
        platform::keyboard().clear();
        platform::clearBreak();
        display_ = platform::makeTerminalPresentation(slave_, slave_);
        platform::setPresentation(display_.get());
    }

    void TearDown() override {
        if (display_) display_->finish(platform::ProgramEnd{});
        platform::setPresentation(nullptr);
        display_.reset();
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }

    // What the presentation has written, read until `needle` has come (or nothing more
    // comes for a while, so a failing test ends).
    std::string readUntil(const std::string& needle) {
        while (screen_.find(needle) == std::string::npos) {
            pollfd in{master_, POLLIN, 0};
            if (::poll(&in, 1, 5000) <= 0) break;
            char buffer[4096];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            screen_.append(buffer, static_cast<std::size_t>(n));
        }
        std::string seen = screen_;
        const std::size_t at = screen_.find(needle);
        screen_.erase(0, at == std::string::npos ? screen_.size() : at + needle.size());
        return seen;
    }

    void type(const std::string& keys) { ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }

    bool cooked() {
        termios now{};
        ::tcgetattr(slave_, &now);
        return (now.c_lflag & ICANON) != 0 && (now.c_lflag & ECHO) != 0 && (now.c_oflag & OPOST) != 0;
    }

    int master_ = -1;
    int slave_ = -1;
    termios userSettings_{};
    std::string screen_;
    std::unique_ptr<platform::Presentation> display_;
};

TEST_F(TerminalPtyTest, LineModeWritesAtTheCursorTakesKeysAndGivesTheSettingsBack) {
    display_->start();
    EXPECT_FALSE(cooked()) << "raw while the program runs";
    platform::console().write("Loading\r\n");
    type("x");
    EXPECT_EQ(platform::readKey(), 'x');
    EXPECT_NE(readUntil("Loading\r\n").find("Loading\r\n"), std::string::npos) << "written out before the key wait";
    type("\x1b[A");  // Up, as xterm sends it
    EXPECT_EQ(platform::readKey(), 0);
    EXPECT_EQ(platform::readKey(), platform::scan::Up);

    display_->finish(platform::ProgramEnd{});
    display_.reset();
    EXPECT_TRUE(cooked()) << "the user's settings are back";
}

// Progress names replace each other on one row faster than a frame: only the ones
// standing at a frame reach the terminal, and the last one always.
TEST_F(TerminalPtyTest, ProgressNamesReachTheTerminalAtMostOnceAFrameAndTheLastAlways) {
    display_->start();
    platform::Console& con = platform::console();
    con.write("Loading..\r\n");
    constexpr int Names = 200;  // all of them would fit the pseudo-terminal's buffer
    char name[16];
    for (int i = 0; i < Names; ++i) {
        std::snprintf(name, sizeof name, "MAP%05d.PUD", i);
        con.gotoXY(1, con.whereY());
        con.clearToEndOfLine();
        con.write(name);
    }
    con.write("\r\nDone\r\n");
    type("x");
    EXPECT_EQ(platform::readKey(), 'x');
    const std::string seen = readUntil("Done\r\n");
    int sent = 0;
    for (std::size_t at = seen.find("MAP"); at != std::string::npos; at = seen.find("MAP", at + 1)) ++sent;
    // Writing them takes a frame or two, never a hundred.
    EXPECT_LT(sent, Names / 2) << "names sent";
    EXPECT_NE(seen.find("\x1b[KMAP00199.PUD\r\nDone\r\n"), std::string::npos) << "the last name, then the rest";
    EXPECT_NE(seen.find("Loading..\r\n\x1b[K"), std::string::npos) << "the text before the names is all sent";
}

TEST_F(TerminalPtyTest, SuspendGivesTheChildTheNormalScreenAndResumeRedrawsAll) {
    display_->start();
    platform::console().setVideoMode(platform::TextMode);
    platform::console().write("Catalogue");
    type("k");
    EXPECT_EQ(platform::readKey(), 'k');
    const std::string fullScreen = readUntil("Catalogue");
    EXPECT_NE(fullScreen.find("\x1b[?1049h"), std::string::npos) << "alternate screen";
    ASSERT_NE(fullScreen.find("Catalogue"), std::string::npos);

    platform::suspendForChild();
    const std::string handedOver = readUntil("\x1b[?1049l");
    EXPECT_NE(handedOver.find("\x1b[?25h"), std::string::npos) << "cursor visible for the child";
    EXPECT_NE(handedOver.find("\x1b[?1049l"), std::string::npos) << "normal screen for the child";
    EXPECT_TRUE(cooked()) << "the child gets the user's settings";

    platform::resumeAfterChild();
    EXPECT_FALSE(cooked());
    const std::string retaken = readUntil("Catalogue");
    EXPECT_NE(retaken.find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(retaken.find("Catalogue"), std::string::npos) << "the whole screen is drawn again";

    display_->finish(platform::ProgramEnd{});
    display_.reset();
    EXPECT_TRUE(cooked());
}

TEST_F(TerminalPtyTest, NoKeyInputMakesAKeyReadACtrlBreak) {
    display_.reset();
    display_ = platform::makeTerminalPresentation(-1, slave_);
    platform::setPresentation(display_.get());
    display_->start();
    platform::console().write("More:");
    display_->waitForKey();
    EXPECT_TRUE(platform::breakRequested()) << "no key will ever come";
    platform::clearBreak();
    EXPECT_NE(readUntil("More:").find("More:"), std::string::npos);
}

}  // namespace
