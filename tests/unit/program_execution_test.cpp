// Starting host programs as DOS starts programs: real child programs (small scripts
// written here) that record what they were given.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/dos/dosdir.hpp"
#include "platform/dos/dosexec.hpp"
#include "support/temp_dir.hpp"

using namespace testing_support;

namespace {

class ProgramExecution : public ::testing::Test {
protected:
    // A script that writes each of its arguments on a line of ARGS, between brackets.
    void recorder(const std::string& name) {
        script(name, "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > ARGS\nexit 3\n");
    }
    void script(const std::string& name, const std::string& body) {
        writeFile(folder / name, "#!/bin/sh\n" + body);
        ::chmod((folder / name).c_str(), 0755);
    }
    std::string recorded() { return readFile(folder / "ARGS"); }

    TempDir folder;
    CurrentDirectory here{folder.path()};
};

TEST_F(ProgramExecution, CommandLineReachesTheChildAsOneArgumentWithHostNamesForDosNames) {
    recorder("war2edit.exe");
    writeFile(folder / "rivers.pud", "");
    writeFile(folder / "(2)east-west-conflict.txt", "");
    writeFile(folder / "-rf.txt", "");
    const struct {
        const char* commandLine;
        const char* arguments;
    } cases[] = {
        {"RIVERS.PUD   ", "[rivers.pud]\n"},                 // padded DOS name: the host file
        {"rivers.pud", "[rivers.pud]\n"},
        {"NEW.TXT", "[NEW.TXT]\n"},                          // no such file: as typed
        {"-RF.TXT", "[./-rf.txt]\n"},                        // a file, never taken for options
        {"-x", "[-x]\n"},
        {"two words $(touch X) `touch Y`", "[two words $(touch X) `touch Y`]\n"},
        {"", ""},                                            // nothing: no argument
        {"   ", ""},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(folder / "ARGS");
        EXPECT_EQ(platform::executeProgram("WAR2EDIT.EXE", c.commandLine), 0) << c.commandLine;
        EXPECT_EQ(recorded(), c.arguments) << c.commandLine;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "X"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Y"));

    // An alias names its long host file.
    const std::string alias = platform::dosNameOf("(2)east-west-conflict.txt");
    ASSERT_NE(alias, "(2)east-west-conflict.txt");
    EXPECT_EQ(platform::executeProgram("WAR2EDIT.EXE", alias), 0);
    EXPECT_EQ(recorded(), "[(2)east-west-conflict.txt]\n");

    // The command line holds at most 126 characters.
    EXPECT_EQ(platform::executeProgram("war2edit.exe", std::string(130, 'a')), 0);
    EXPECT_EQ(recorded(), "[" + std::string(126, 'a') + "]\n");
}

TEST_F(ProgramExecution, StartFailuresGiveDosNumbers) {
    recorder("REC");
    script("NOEXEC", "exit 0\n");
    ::chmod((folder / "NOEXEC").c_str(), 0644);
    writeFile(folder / "GARBAGE", "\x7f" "ELF not really");
    ::chmod((folder / "GARBAGE").c_str(), 0755);
    std::filesystem::create_directory(folder / "DIR.EXE");
    const struct {
        std::string path;
        int code;
    } cases[] = {
        {"REC", 0},                                // started; its exit code 3 is not looked at
        {(folder / "REC").string(), 0},            // a host path
        {"MISSING.EXE", 2},
        {(folder / "missing").string(), 2},
        {"sh", 2},                                 // on PATH, not in the current directory
        {"NOEXEC", 5},
        {"DIR.EXE", 5},
        {"GARBAGE", 11},
        {"", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::executeProgram(c.path, ""), c.code) << c.path;
}

TEST_F(ProgramExecution, CtrlCIsTheChildsWhileItRuns) {
    // The child gets the default action even though the program ignores the signal
    // meanwhile; the program survives the child's signal and has its handler back.
    script("INTSELF", "kill -INT $$\necho survived > SURVIVED\n");
    script("INTPARENT", "kill -INT $PPID\nkill -QUIT $PPID\necho sent > SENT\n");
    static volatile sig_atomic_t interrupts;
    interrupts = 0;  // a repeated run counts afresh
    struct sigaction counting {}, previous {};
    counting.sa_handler = [](int) { interrupts = interrupts + 1; };
    sigemptyset(&counting.sa_mask);
    ASSERT_EQ(::sigaction(SIGINT, &counting, &previous), 0);

    EXPECT_EQ(platform::executeProgram("INTSELF", ""), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "SURVIVED")) << "the child ignored Ctrl-C";
    EXPECT_EQ(platform::executeProgram("INTPARENT", ""), 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "SENT"));
    EXPECT_EQ(interrupts, 0);

    struct sigaction now {};
    ::sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, counting.sa_handler);
    ::raise(SIGINT);
    EXPECT_EQ(interrupts, 1);
    ::sigaction(SIGINT, &previous, nullptr);
}

TEST_F(ProgramExecution, TheDirectoryViewSeesWhatTheChildMade) {
    script("MAKER", "echo x > made.txt\n");
    EXPECT_FALSE(platform::hostNameOf("MADE.TXT"));
    EXPECT_EQ(platform::executeProgram("MAKER", ""), 0);
    EXPECT_EQ(platform::hostNameOf("MADE.TXT"), "made.txt");
}

}  // namespace
