// The built quorlan driven through the automation interface: exit codes and what the
// screen showed when start-up ends.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "pudgen.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"
#include "support/unprivileged.hpp"

using namespace testing_support;

namespace {

class QuorlanStartup : public ::testing::Test {
protected:
    void SetUp() override { writeFile(folder / "QUORLAN.CFG", "/bin/true\r\n"); }

    ChildResult run(const std::string& keys = "Esc", const std::vector<std::string>& wrapper = {}) {
        writeFile(work / "keys", keys);
        std::map<std::string, std::string> env{{"QUORLAN_DISPLAY", "headless"},
                                               {"QUORLAN_KEYS", (work / "keys").string()},
                                               {"QUORLAN_SNAPSHOTS", (work / "snaps").string()}};
        if (wrapper.empty()) return runBinary(QUORLAN_BIN, {}, folder.path(), env);
        std::vector<std::string> args(wrapper.begin() + 1, wrapper.end());
        args.push_back(QUORLAN_BIN);
        return runBinary(wrapper.front(), args, folder.path(), env);
    }
    std::string finalScreen() { return readFile(work / "snaps" / "final.txt"); }
    void map(const std::string& name, std::optional<std::size_t> length = {}) {
        pudgen::MapSpec mapSpec;
        mapSpec.side = 32;
        mapSpec.length = length;
        pudgen::writeMap(folder / name, mapSpec);
    }

    TempDir folder;
    TempDir work;
};

TEST_F(QuorlanStartup, ExitCodes) {
    EXPECT_EQ(run().exitCode, 1) << "no map file";
    EXPECT_NE(finalScreen().find("There are no PUD files in this directory."), std::string::npos);

    map("OK.PUD", 107);
    EXPECT_EQ(run().exitCode, 0) << "a map of 107 bytes loads";

    map("SHORT.PUD", 106);
    EXPECT_EQ(run().exitCode, 100);
    const std::string screen = finalScreen();
    const auto error = screen.find("\nRuntime error 100 ");
    ASSERT_NE(error, std::string::npos) << screen;
    EXPECT_EQ(screen.substr(error - 80, 10), "SHORT.PUD ") << "the failing map is the last name shown";
}

TEST_F(QuorlanStartup, CtrlBreakAtAKeyReadEndsWith255) {
    ::unlink((folder / "QUORLAN.CFG").c_str());
    map("OK.PUD");
    EXPECT_EQ(run("\"/bin/vi\" Ctrl-Break").exitCode, 255);
    EXPECT_NE(finalScreen().find(":/bin/vi^C"), std::string::npos) << finalScreen();
    EXPECT_FALSE(std::filesystem::exists(folder / "QUORLAN.CFG"));
    EXPECT_EQ(run("").exitCode, 255) << "a used-up key script acts as Ctrl-Break";
}

TEST_F(QuorlanStartup, UnreadableMapEndsWithTheDosNumber) {
    map("LOCKED.PUD");
    ::chmod((folder / "LOCKED.PUD").c_str(), 0);
    // Root reads any file: there the run is nobody's, in folders open to it.
    if (runningAsRoot() && ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is needed as root";
    ::chmod(folder.path().c_str(), 0777);
    ::chmod(work.path().c_str(), 0777);
    ::chmod((folder / "QUORLAN.CFG").c_str(), 0644);
    const ChildResult result = run("Esc", asUnprivilegedUser());
    EXPECT_EQ(result.exitCode, 5) << result.err;
    EXPECT_NE(finalScreen().find("Runtime error 5"), std::string::npos) << finalScreen();
}

TEST_F(QuorlanStartup, NeverWritesAMapFileAndLeavesTheConfigurationAlone) {
    map("A.PUD");
    map("B.PUD", 106);
    const std::string before = readFile(folder / "A.PUD");
    EXPECT_EQ(run().exitCode, 100);
    EXPECT_EQ(readFile(folder / "A.PUD"), before);
    EXPECT_EQ(readFile(folder / "QUORLAN.CFG"), "/bin/true\r\n");
}

TEST(QuorlanDisplay, RefusesToRunWithoutATerminal) {
    TempDir folder;
    const auto result = runBinary(QUORLAN_BIN, {}, folder.path(), {{"QUORLAN_DISPLAY", ""}});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find("terminal"), std::string::npos) << result.err;
}

}  // namespace
