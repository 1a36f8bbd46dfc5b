// The one way the program takes signals and gives them back (host/posix/signals).
// SIGUSR1 stands for any signal: the sanitizers leave it alone.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "platform/host/posix/signals.hpp"

namespace {

using platform::host::SignalsBlocked;
using platform::host::SignalsIgnored;
using platform::host::TakenSignals;

std::string trail;  // which handlers ran, in order
TakenSignals* passing = nullptr;

void before(int) { trail += "before "; }
void ours(int sig) {
    trail += "ours ";
    if (passing != nullptr) passing->passOn(sig);
}
void other(int) { trail += "other "; }

void (*handlerNow(int sig))(int) {
    struct sigaction now {};
    ::sigaction(sig, nullptr, &now);
    return now.sa_handler;
}

// Each test starts from a handler of its own and leaves the signal at its default.
class Signals : public ::testing::Test {
protected:
    void SetUp() override {
        trail.clear();
        passing = nullptr;
        std::signal(SIGUSR1, before);
    }
    void TearDown() override { std::signal(SIGUSR1, SIG_DFL); }
};

TEST_F(Signals, PassOnHandsTheSignalToWhatWasThereBefore) {
    TakenSignals taken;
    ASSERT_TRUE(taken.take(SIGUSR1, ours, true));
    passing = &taken;
    std::raise(SIGUSR1);
    EXPECT_EQ(trail, "ours before ");
    EXPECT_EQ(handlerNow(SIGUSR1), before);  // the signal is given back for good
}

TEST_F(Signals, ASignalIgnoredOnPurposeStaysIgnoredWhenAsked) {
    std::signal(SIGUSR1, SIG_IGN);
    TakenSignals taken;
    EXPECT_FALSE(taken.take(SIGUSR1, ours, true));
    EXPECT_FALSE(taken.holds(SIGUSR1));
    EXPECT_EQ(handlerNow(SIGUSR1), SIG_IGN);
    EXPECT_TRUE(taken.take(SIGUSR1, ours, false));
    EXPECT_EQ(handlerNow(SIGUSR1), ours);
    taken.releaseAll();
    EXPECT_EQ(handlerNow(SIGUSR1), SIG_IGN);
}

// Taken twice, the signal ends with the disposition from before the first take.
TEST_F(Signals, ReleaseGivesBackInReverseOrder) {
    TakenSignals taken;
    taken.take(SIGUSR1, ours, true);
    taken.take(SIGUSR1, other, true);
    taken.releaseAll();
    EXPECT_EQ(handlerNow(SIGUSR1), before);
    EXPECT_FALSE(taken.holds(SIGUSR1));
}

TEST_F(Signals, IgnoredAndBlockedForTheScopeOnly) {
    {
        const SignalsIgnored ignored({SIGUSR1});
        std::raise(SIGUSR1);
    }
    EXPECT_EQ(trail, "");
    EXPECT_EQ(handlerNow(SIGUSR1), before);
    {
        const SignalsBlocked blocked({SIGUSR1});
        std::raise(SIGUSR1);
        EXPECT_EQ(trail, "");
        errno = EAGAIN;
    }
    // Delivered as the scope ended, and errno as the scope left it.
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(trail, "before ");
}

}  // namespace
