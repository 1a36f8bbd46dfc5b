// Mode 13h through the terminal presentation, driven through a pseudo-terminal that
// answers (or does not answer) the questions a terminal is asked: which protocol is
// chosen, that keys typed among the answers stay keys, that the terminal is asked once,
// and that leaving mode 13h takes the picture away.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/console.hpp"
#include "platform/display/display.hpp"
#include "platform/display/graphicspresenter.hpp"
#include "platform/display/terminal.hpp"
#include "platform/display/terminalgraphics.hpp"
#include "platform/keyboard.hpp"
#include "platform/services.hpp"
#include "platform/vga.hpp"

namespace {

constexpr const char* Query = "\x1b_Gi=31,s=1,v=1,a=q";

// An environment variable set (or unset) for one test and put back after it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class TerminalGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(::grantpt(master_), 0);
        ASSERT_EQ(::unlockpt(master_), 0);
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        winsize size{};
        size.ws_col = 100;
        size.ws_row = 30;
        ASSERT_EQ(::ioctl(slave_, TIOCSWINSZ, &size), 0);
        platform::console().reset();
        platform::keyboard().clear();
        platform::clearBreak();
        platform::useTerminalGraphics();
    }

    void TearDown() override {
        if (display_) display_->finish(platform::ProgramEnd{});
        platform::setDisplay(nullptr);
        display_.reset();
        platform::setGraphicsPresenterMaker(nullptr);
        platform::console().reset();
        ::close(slave_);
        ::close(master_);
    }

    void start() {
        display_ = platform::makeTerminalDisplay(slave_, slave_);
        platform::setDisplay(display_.get());
        display_->start();
    }

    // Mode 13h with a picture: a few pixels and a name, then a retrace, when the
    // presentation shows it.
    void showPicture() {
        platform::console().setVideoMode(platform::GraphicsMode);
        platform::vga().fillRect(100, 50, 40, 30, 2);
        platform::console().setDirectVideo(false);
        platform::console().write("MAP1.PUD");
        platform::waitRetrace();
        platform::waitRetrace();
    }

    std::string readUntil(const std::string& needle) {
        while (written_.find(needle) == std::string::npos) {
            pollfd in{master_, POLLIN, 0};
            if (::poll(&in, 1, 3000) <= 0) break;
            char buffer[65536];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            written_.append(buffer, static_cast<std::size_t>(n));
        }
        std::string seen = written_;
        const std::size_t at = written_.find(needle);
        written_.erase(0, at == std::string::npos ? written_.size() : at + needle.size());
        return seen;
    }

    void type(const std::string& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    int master_ = -1;
    int slave_ = -1;
    std::string written_;
    std::unique_ptr<platform::Display> display_;
};

TEST_F(TerminalGraphicsTest, KittyAnswerGivesKittyPicturesAtTheScaleOfTheReportedPixels) {
    ScopedEnv forced("QUORLAN_GRAPHICS", nullptr);
    ScopedEnv tmux("TMUX", nullptr);
    start();
    // The terminal answers once it is asked, and a key is typed among the answers.
    std::thread terminal([this] {
        readUntil(Query);
        type("\x1b_Gi=31;OK\x1b\\x\x1b[4;600;960t\x1b[?62;22c");
    });
    showPicture();
    terminal.join();
    const std::string shown = readUntil("m=0;");
    EXPECT_NE(shown.find("\x1b_Ga=T,f=24,s=960,v=600,"), std::string::npos) << "kitty at scale 3";
    ASSERT_TRUE(platform::keyPressed());
    EXPECT_EQ(platform::readKey(), 'x') << "the key typed among the answers";

    platform::console().setVideoMode(platform::TextMode);
    platform::waitRetrace();
    platform::waitRetrace();
    EXPECT_NE(readUntil("a=d,d=I").find("a=d,d=I"), std::string::npos) << "the picture is deleted on leaving";

    showPicture();
    EXPECT_EQ(readUntil("m=0;").find(Query), std::string::npos) << "asked once only";
}

TEST_F(TerminalGraphicsTest, NoAnswerMeansSymbols) {
    ScopedEnv forced("QUORLAN_GRAPHICS", nullptr);
    ScopedEnv tmux("TMUX", nullptr);
    start();
    showPicture();
    const std::string shown = readUntil("MAP1.PUD");
    EXPECT_NE(shown.find(Query), std::string::npos);
    EXPECT_NE(shown.find("MAP1.PUD"), std::string::npos) << "the name as text";
    EXPECT_EQ(shown.find("\x1bP"), std::string::npos) << "no sixel";
    EXPECT_EQ(shown.find("\x1b_Ga=T"), std::string::npos) << "no kitty";
}

TEST_F(TerminalGraphicsTest, ForcedOrUnderTmuxNothingIsAsked) {
    struct Case {
        const char* forced;
        const char* tmux;
        const char* picture;  // what the picture begins with
    } cases[] = {
        {"sixel", nullptr, "\x1bP0;1;0q"},
        {"kitty", "/tmp/tmux-0/default,1,0", "\x1b_Ga=T"},
        {nullptr, "/tmp/tmux-0/default,1,0", "MAP1.PUD"},
    };
    for (const Case& c : cases) {
        ScopedEnv forced("QUORLAN_GRAPHICS", c.forced);
        ScopedEnv tmux("TMUX", c.tmux);
        start();
        showPicture();
        const std::string shown = readUntil(c.picture);
        EXPECT_NE(shown.find(c.picture), std::string::npos) << (c.forced ? c.forced : "tmux");
        EXPECT_EQ(shown.find(Query), std::string::npos) << (c.forced ? c.forced : "tmux");
        EXPECT_EQ(shown.find("\x1b[c"), std::string::npos) << (c.forced ? c.forced : "tmux");
        display_->finish(platform::ProgramEnd{});
        display_.reset();
        readUntil("\x1b[?1049l");
        written_.clear();
        platform::console().reset();
    }
}

}  // namespace
