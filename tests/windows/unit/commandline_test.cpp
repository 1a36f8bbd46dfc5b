// The child's command line on Windows: what it is built as, and that a real child
// started through runChild reads back exactly the one argument it was given.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host/doserrors.hpp"
#include "platform/host/hostprocess.hpp"
#include "platform/host/windows/commandline.hpp"
#include "platform/host/windows/utf16.hpp"

namespace {

using platform::host::commandLineFor;
using platform::host::quotedArgument;

struct Quoting {
    const char* argument;
    const char* quoted;
};

// The C run-time's rules: quotes only where needed; backslashes are literal unless a
// quote follows, and then doubled, with one more for a quote of the argument's own.
const Quoting Cases[] = {
    {"RIVERS.TXT", "RIVERS.TXT"},
    {"(2)east-west-conflict.txt", "(2)east-west-conflict.txt"},
    {"", R"("")"},
    {"two words.txt", R"("two words.txt")"},
    {"tab\there", "\"tab\there\""},
    {"line\nend", "\"line\nend\""},
    {R"(say "hi")", R"("say \"hi\"")"},
    {R"(a"b)", R"("a\"b")"},
    {R"(C:\maps\east.txt)", R"(C:\maps\east.txt)"},
    {R"(\\server\share\)", R"(\\server\share\)"},
    {R"(C:\my maps\)", R"("C:\my maps\\")"},
    {R"(C:\my maps\\)", R"("C:\my maps\\\\")"},
    {R"(a\"b c)", R"("a\\\"b c")"},
    {R"(a\\"b)", R"("a\\\\\"b")"},
    {R"(a\b c)", R"("a\b c")"},
    {"\"", R"("\"")"},
    {"caf\xC3\xA9 d\xC3\xA9j\xC3\xA0.txt", "\"caf\xC3\xA9 d\xC3\xA9j\xC3\xA0.txt\""},
};

TEST(CommandLine, QuotesByTheRunTimeRules) {
    for (const auto& c : Cases) EXPECT_EQ(quotedArgument(c.argument), c.quoted) << "argument: " << c.argument;
    const std::string argument = "two words.txt";
    EXPECT_EQ(commandLineFor(R"(.\WAR2EDIT.EXE)", &argument), R"(".\WAR2EDIT.EXE" "two words.txt")");
    EXPECT_EQ(commandLineFor(R"(C:\Program Files\Editor\edit.exe)", nullptr), R"("C:\Program Files\Editor\edit.exe")");
}

// The argument reports itself through the host's own splitting of the line.
TEST(CommandLine, SplitsBackIntoTheProgramAndItsArgument) {
    const std::string program = R"(C:\Program Files\Editor\edit.exe)";
    for (const auto& c : Cases) {
        const std::string argument = c.argument;
        const std::wstring line = platform::host::toUtf16(commandLineFor(program, &argument));
        int count = 0;
        LPWSTR* words = ::CommandLineToArgvW(line.c_str(), &count);
        ASSERT_NE(words, nullptr);
        ASSERT_EQ(count, 2) << "argument: " << c.argument;
        EXPECT_EQ(platform::host::toUtf8(words[0]), program);
        EXPECT_EQ(platform::host::toUtf8(words[1]), c.argument);
        ::LocalFree(words);
    }
}

struct NoHandover final : platform::host::ChildHandover {
    int steps = 0;
    void handOver() override { ++steps; }
    void started() override { ++steps; }
    void takeBack() override { ++steps; }
};

std::string folderOfThisProgram() {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::string whole = platform::host::toUtf8(std::wstring_view(path, length));
    return whole.substr(0, whole.find_last_of('\\') + 1);
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A real child (argument_echo.exe, beside this test) writes the arguments its C
// run-time gave it into the file that QUORLAN_ECHO_FILE names.
TEST(RunChild, TheChildGetsExactlyItsOneArgument) {
    const std::string echo = folderOfThisProgram() + "argument_echo.exe";
    const std::string report = folderOfThisProgram() + "argument_echo.out";
    ::SetEnvironmentVariableW(L"QUORLAN_ECHO_FILE", platform::host::toUtf16(report).c_str());
    for (const auto& c : Cases) {
        std::remove(report.c_str());
        const std::string argument = c.argument;
        NoHandover handover;
        ASSERT_EQ(platform::host::runChild(echo, &argument, handover), 0);
        EXPECT_EQ(handover.steps, 3);
        EXPECT_EQ(readWhole(report), "1\n" + argument + "\n") << "argument: " << c.argument;
    }
    std::remove(report.c_str());
    NoHandover handover;
    ASSERT_EQ(platform::host::runChild(echo, nullptr, handover), 0);
    EXPECT_EQ(readWhole(report), "0\n");
    std::remove(report.c_str());
}

// A bare name is never looked for along PATH (cmd.exe is there), and a program that
// cannot start gives its DOS error after the screen was taken back.
TEST(RunChild, NoSearchAlongThePath) {
    for (const std::string& program : {std::string("cmd.exe"), platform::host::pathInCurrentFolder("cmd.exe")}) {
        NoHandover handover;
        EXPECT_EQ(platform::host::runChild(program, nullptr, handover), platform::FileNotFound) << program;
        EXPECT_EQ(handover.steps, 2) << "handed over and taken back, never started";
    }
}

}  // namespace
