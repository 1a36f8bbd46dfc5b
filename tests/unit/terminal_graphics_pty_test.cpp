// Mode 13h through the terminal presentation, driven through a pseudo-terminal that
// answers (or does not answer) the questions a terminal is asked: which protocol is
// chosen, that keys typed among the answers stay keys, that the terminal is asked once,
// and that leaving mode 13h takes the picture away.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/pc/vga.hpp"
#include "platform/presentation/pictures/graphicsscreen.hpp"
#include "platform/presentation/pictures/terminalgraphics.hpp"
#include "platform/presentation/presentation.hpp"
#include "platform/presentation/services.hpp"
#include "platform/presentation/terminal/graphicspresenter.hpp"
#include "platform/presentation/terminal/terminal.hpp"

#include "support/picture_decoders.hpp"
#include "support/pseudo_terminal.hpp"
#include "support/scoped_env.hpp"

using testing_support::ScopedEnv;

namespace {

constexpr const char* Query = "\x1b_Gi=31,s=1,v=1,a=q";

// The far end of the pseudo-terminal: everything the presentation writes is read at
// once (so that a big picture never blocks it), and `answers`, when set, are typed
// back as soon as the questions have come.
class TerminalGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testing_support::openPseudoTerminal(master_, slave_));
        platform::console().reset();
        platform::keyboard().clear();
        platform::clearBreak();
        platform::setGraphicsPresenterMaker(platform::makeTerminalGraphics);
        terminal_ = std::thread([this] { runTerminal(); });
    }

    void TearDown() override {
        if (display_) display_->finish(platform::ProgramEnd{});
        platform::setPresentation(nullptr);
        display_.reset();
        platform::setGraphicsPresenterMaker(nullptr);
        platform::console().reset();
        stop_ = true;
        terminal_.join();
        ::close(slave_);
        ::close(master_);
    }

    void runTerminal() {
        while (!stop_) {
            pollfd in{master_, POLLIN, 0};
            if (::poll(&in, 1, 20) <= 0) continue;
            char buffer[65536];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) continue;
            std::lock_guard lock(mutex_);
            written_.append(buffer, static_cast<std::size_t>(n));
            if (!answers_.empty() && !answered_) {
                answered_ = written_.find(Query) != std::string::npos;
                if (answered_) {
                    ASSERT_EQ(::write(master_, answers_.data(), answers_.size()), static_cast<ssize_t>(answers_.size()));
                    if (!later_.empty()) {
                        // The rest as a slow link brings it, long after the Esc delay.
                        std::this_thread::sleep_for(std::chrono::milliseconds(300));
                        ASSERT_EQ(::write(master_, later_.data(), later_.size()), static_cast<ssize_t>(later_.size()));
                    }
                }
            }
        }
    }

    void start(std::string answers = {}, std::string later = {}) {
        {
            std::lock_guard lock(mutex_);
            answers_ = std::move(answers);
            later_ = std::move(later);
            answered_ = false;
        }
        display_ = platform::makeTerminalPresentation(slave_, slave_);
        platform::setPresentation(display_.get());
        display_->start();
    }

    // Mode 13h with a picture: a few pixels and a name, then retraces, at which the
    // presentation shows it.
    void showPicture() {
        platform::console().setVideoMode(platform::GraphicsMode);
        platform::vga().fillRect(100, 50, 40, 30, 2);
        platform::console().setDirectVideo(false);
        platform::console().write("MAP1.PUD");
        platform::waitRetrace();
        platform::waitRetrace();
    }

    // What was written up to `needle` (all of it when the needle does not come within
    // a few seconds), taken out of what is kept.
    std::string readUntil(const std::string& needle) {
        for (int i = 0; i < 300; ++i) {
            {
                std::lock_guard lock(mutex_);
                const std::size_t at = written_.find(needle);
                if (at != std::string::npos) {
                    std::string seen = written_.substr(0, at + needle.size());
                    written_.erase(0, at + needle.size());
                    return seen;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard lock(mutex_);
        return std::exchange(written_, {});
    }

    int master_ = -1;
    int slave_ = -1;
    std::mutex mutex_;
    std::string written_;
    std::string answers_;
    std::string later_;  // typed back 300 ms after the answers
    bool answered_ = false;  // the answers were typed back since start()
    std::atomic<bool> stop_ = false;
    std::thread terminal_;
    std::unique_ptr<platform::Presentation> display_;
};

TEST_F(TerminalGraphicsTest, KittyAnswerGivesKittyPicturesAtTheScaleOfTheReportedPixels) {
    ScopedEnv forced("QUORLAN_GRAPHICS", nullptr);
    ScopedEnv tmux("TMUX", nullptr);
    // The terminal answers once it is asked, and a key is typed among the answers.
    start("\x1b_Gi=31;OK\x1b\\x\x1b[4;600;960t\x1b[?62;22c");
    showPicture();
    std::string shown = readUntil("m=0;");
    shown += readUntil("\x1b\\");  // the rest of the last chunk
    const auto commands = pictures::readKitty(shown);
    const auto transmission = std::find_if(commands.begin(), commands.end(), [](const pictures::KittyCommand& c) {
        return c.keys.contains("a") && c.keys.at("a") == "T";
    });
    ASSERT_NE(transmission, commands.end()) << "a picture sent";
    EXPECT_EQ(pictures::kittyPictureSize(*transmission), std::make_pair(960u, 600u)) << "kitty at scale 3";
    ASSERT_TRUE(platform::keyPressed());
    EXPECT_EQ(platform::readKey(), 'x') << "the key typed among the answers";

    platform::console().setVideoMode(platform::TextMode);
    platform::waitRetrace();
    platform::waitRetrace();
    EXPECT_NE(readUntil("a=d,d=I").find("a=d,d=I"), std::string::npos) << "the picture is deleted on leaving";

    showPicture();
    EXPECT_EQ(readUntil("m=0;").find(Query), std::string::npos) << "asked once only";
}

// A shown kitty picture changes by edits of its frame only where the terminal made the
// probe's frame edit; elsewhere (kitty forced, too: nothing is asked) each change is a
// whole picture that replaces it.
TEST_F(TerminalGraphicsTest, KittyPicturesChangeByFrameEditsOnlyWhereTheTerminalMadeOne) {
    ScopedEnv tmux("TMUX", nullptr);
    const struct {
        const char* what;
        const char* forced;
        std::string answer;  // to the frame edit
        bool edits;
        bool late = false;  // the edit's answer and the rest 300 ms after the kitty answer
    } cases[] = {
        {"edit made", nullptr, "\x1b_Gi=32,r=1;OK\x1b\\", true},
        {"edit refused", nullptr, "\x1b_Gi=32;ERROR:unimplemented action\x1b\\", false},
        {"no answer to the edit", nullptr, "", false},
        {"edit made, answered after the patience", nullptr, "\x1b_Gi=32,r=1;OK\x1b\\", true, true},
        {"kitty forced", "kitty", "", false},
    };
    const std::string image = ",i=" + std::to_string(platform::GraphicsScreen::KittyImageId);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv forced("QUORLAN_GRAPHICS", c.forced);
        const std::string rest = c.answer + "\x1b[4;600;960t\x1b[?62;22c";
        if (c.late) start("\x1b_Gi=31;OK\x1b\\", rest);
        else start("\x1b_Gi=31;OK\x1b\\" + rest);
        showPicture();
        readUntil("m=0;");
        readUntil("\x1b\\");  // the rest of the first picture
        platform::vga().fillRect(100, 50, 10, 10, 4);
        platform::waitRetrace();
        platform::waitRetrace();
        const std::string change = readUntil(image);
        ASSERT_NE(change.find(image), std::string::npos) << "the change was sent";
        EXPECT_EQ(change.find("\x1b_Ga=f,") != std::string::npos, c.edits);
        EXPECT_EQ(change.find("\x1b_Ga=T,") != std::string::npos, !c.edits);
        display_->finish(platform::ProgramEnd{});
        display_.reset();
        readUntil("\x1b[?1049l");
        platform::console().reset();
    }
}

// Answers split in two 300 ms apart, keys typed among them: the keys arrive in the
// order typed, and nothing of the answers becomes a key.
TEST_F(TerminalGraphicsTest, AnswersCutBySlowLinksStayAnswersAndKeysKeepTheirOrder) {
    ScopedEnv forced("QUORLAN_GRAPHICS", nullptr);
    ScopedEnv tmux("TMUX", nullptr);
    start("a\x1b_Gi=31;OK\x1b\\b\x1b[4;60", "0;960t\x1b[?62;22cc");
    showPicture();
    readUntil("m=0;");
    std::string keys;
    for (int i = 0; i < 100 && keys.size() < 3; ++i) {
        platform::waitRetrace();
        while (platform::keyPressed()) keys += static_cast<char>(platform::readKey());
    }
    EXPECT_EQ(keys, "abc");
    for (int i = 0; i < 30; ++i) platform::waitRetrace();  // the Esc delay many times over
    EXPECT_FALSE(platform::keyPressed()) << "part of an answer became a key";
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
        bool registers;       // 256 sixel colour registers asked for (xterm as a VT340 has 16)
    } cases[] = {
        {"sixel", nullptr, "\x1bP0;1;0q", true},
        {"kitty", "/tmp/tmux-0/default,1,0", "\x1b_Ga=T", false},
        {nullptr, "/tmp/tmux-0/default,1,0", "MAP1.PUD", false},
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
        const std::size_t registers = shown.find("\x1b[?1;3;256S");
        EXPECT_EQ(registers != std::string::npos && registers < shown.find(c.picture), c.registers)
            << (c.forced ? c.forced : "tmux");
        display_->finish(platform::ProgramEnd{});
        display_.reset();
        readUntil("\x1b[?1049l");
        platform::console().reset();
    }
}

}  // namespace
