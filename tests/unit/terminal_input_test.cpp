// The terminal's keys on their way to the PC's keyboard, read from a pipe: kept back
// in order while the screen cannot be seen (a Ctrl-Break never), a beep for each
// delivery with a key the keyboard refuses, a hang-up taken as Ctrl-Break, and the
// answers to a question kept out of the keys.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/keyboard.hpp"
#include "platform/presentation/terminal/terminalinput.hpp"

using platform::TerminalInput;

namespace {

class TerminalInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::pipe(pipe_), 0);
        platform::keyboard().clear();
        platform::clearBreak();
    }
    void TearDown() override {
        for (const int fd : pipe_)
            if (fd >= 0) ::close(fd);
        platform::keyboard().clear();
        platform::clearBreak();
    }

    void type(const std::string& bytes) {
        ASSERT_EQ(::write(pipe_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void hangUp() {
        ::close(pipe_[1]);
        pipe_[1] = -1;
    }
    // What is already there; nothing is waited for.
    TerminalInput::Woken takeWhatCame(TerminalInput& input, bool holdKeys = false) {
        return input.wait(TerminalInput::Clock::now(), -1, holdKeys);
    }

    static std::vector<int> keyboardCodes() {
        std::vector<int> codes;
        while (platform::keyboard().hasKey()) codes.push_back(platform::keyboard().pop());
        return codes;
    }

    int pipe_[2] = {-1, -1};
};

TEST_F(TerminalInputTest, HeldKeysWaitInOrderButCtrlBreakIsTakenAtOnce) {
    TerminalInput input(pipe_[0]);
    type("a\x1b[Bb\x03");
    takeWhatCame(input, true);
    EXPECT_FALSE(platform::keyboard().hasKey());
    EXPECT_TRUE(platform::breakRequested());
    type("c");
    takeWhatCame(input, true);
    EXPECT_FALSE(platform::keyboard().hasKey());
    input.deliverHeld();
    EXPECT_EQ(keyboardCodes(), (std::vector<int>{'a', 0, 0x50, 'b', 'c'}));
}

TEST_F(TerminalInputTest, EachDeliveryWithARefusedKeyBeepsOnceAndTheOtherKeysGoOn) {
    struct Case {
        const char* what;
        std::string bytes;
        int beeps;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"no DOS text", "x\xffy", 1, {'x', 'y'}},
        {"two refused in one read", "\xff" "z\xff", 1, {'z'}},
        {"all taken", "xy", 0, {'x', 'y'}},
    };
    for (const Case& c : cases) {
        TerminalInput input(pipe_[0]);
        type(c.bytes);
        EXPECT_EQ(takeWhatCame(input).beeps, c.beeps) << c.what;
        EXPECT_EQ(keyboardCodes(), c.codes) << c.what;
    }
}

TEST_F(TerminalInputTest, AHangUpIsACtrlBreakAndNothingIsReadAfterIt) {
    TerminalInput input(pipe_[0]);
    type("q");
    hangUp();
    takeWhatCame(input);
    takeWhatCame(input);
    EXPECT_EQ(keyboardCodes(), (std::vector<int>{'q'}));
    EXPECT_TRUE(input.closed());
    EXPECT_TRUE(platform::breakRequested());
    platform::clearBreak();
    takeWhatCame(input);
    EXPECT_FALSE(platform::breakRequested());
}

TEST_F(TerminalInputTest, AnswersGoToTheProbeWhileItAsksAndAreDroppedAfter) {
    TerminalInput input(pipe_[0]);
    platform::GraphicsProbe probe;
    input.beginAnswers(probe, TerminalInput::Clock::now());
    type("k\x1b[?62;4cl");
    takeWhatCame(input);
    input.endAnswers();
    EXPECT_TRUE(probe.complete());
    EXPECT_EQ(keyboardCodes(), (std::vector<int>{'k', 'l'}));
    type("\x1b[?62;4cm");
    takeWhatCame(input);
    EXPECT_EQ(keyboardCodes(), (std::vector<int>{'m'}));
}

}  // namespace
