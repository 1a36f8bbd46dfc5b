// The headless display's keyboard: keys arrive at reads, never at a key-waiting test,
// and a used-up script ends the program as Ctrl-Break does, at the next read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/keyboard.hpp"
#include "platform/presentation/services.hpp"
#include "support/headless_run.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(HeadlessKeys, KeyWaitingTestSeesOnlyKeysTypedAtOnce) {
    testing_support::TempDir dir;
    std::vector<std::string> seen;
    auto waiting = [&] { seen.push_back(platform::keyPressed() ? "waiting" : "none"); };
    auto read = [&] { seen.push_back(std::to_string(platform::readKey())); };
    const auto run = testing_support::runHeadless(dir.path(), "a b+c Down", dir.path() / "snaps", [&] {
        waiting();  // nothing typed yet: the script is not read ahead
        read();
        waiting();
        read();
        waiting();  // c was typed with b
        read();
        waiting();
        read();     // Down: 0 ...
        waiting();  // ... and its scan code is waiting
        read();
        waiting();  // script used up: still no Ctrl-Break here
        waiting();
        seen.push_back("break next");
        read();
        seen.push_back("not reached");
    });
    EXPECT_EQ(run.exitCode, 255);
    const std::vector<std::string> expected = {"none", "97", "none", "98", "waiting", "99", "none", "0",
                                               "waiting", "80", "none", "none", "break next"};
    EXPECT_EQ(seen, expected);
}

}  // namespace
