// A pseudo-terminal of 100 x 30 cells for driving the terminal presentation in-process:
// the presentation gets the slave end, the test reads and types at the master end.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testing_support {

inline void openPseudoTerminal(int& master, int& slave) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 30;
    ASSERT_EQ(::ioctl(slave, TIOCSWINSZ, &size), 0);
}

}  // namespace testing_support
