// The plain presentation's text on standard error: a console shows the PC's characters
// as they are, a file gets their UTF-8 bytes. Needs a console as standard error (Wine
// gives one when it runs in a terminal: tests/windows/in_terminal.sh).
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/presentation/plain/plain.hpp"
#include "platform/presentation/presentation.hpp"

namespace {

using namespace platform;

// "Cartes été ─" in code page 437, as a folder's name comes to the console.
const std::string Cp437Text = "Cartes \x82t\x82 \xC4";

void writeThroughPlain() {
    console().reset();
    const auto plain = makePlainPresentation();
    setPresentation(plain.get());
    plain->start();
    console().writeLine(Cp437Text);
    plain->finish(ProgramEnd{});
    setPresentation(nullptr);
    clearBreak();
}

TEST(PlainStandardError, AConsoleShowsThePcCharacters) {
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO before{};
    ASSERT_TRUE(::GetConsoleScreenBufferInfo(error, &before))
        << "standard error is no console: run with a terminal (tests/windows/in_terminal.sh)";
    writeThroughPlain();
    const std::wstring expected = L"Cartes \u00E9t\u00E9 \u2500";
    std::wstring shown(expected.size(), L'?');
    DWORD read = 0;
    ASSERT_TRUE(::ReadConsoleOutputCharacterW(error, shown.data(), static_cast<DWORD>(shown.size()),
                                              before.dwCursorPosition, &read));
    EXPECT_EQ(shown, expected);
    CONSOLE_SCREEN_BUFFER_INFO after{};
    ASSERT_TRUE(::GetConsoleScreenBufferInfo(error, &after));
    EXPECT_EQ(after.dwCursorPosition.X, 0) << "the line is ended";
}

TEST(PlainStandardError, AFileGetsUtf8Bytes) {
    char path[MAX_PATH];
    char folder[MAX_PATH];
    ASSERT_NE(::GetTempPathA(MAX_PATH, folder), 0u);
    ASSERT_NE(::GetTempFileNameA(folder, "err", 0, path), 0u);
    std::FILE* file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    const int saved = ::_dup(2);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(::_dup2(::_fileno(file), 2), 0);
    writeThroughPlain();
    ::_dup2(saved, 2);
    ::_close(saved);
    std::fclose(file);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    in.close();
    ::DeleteFileA(path);
    EXPECT_EQ(bytes, "Cartes \xC3\xA9t\xC3\xA9 \xE2\x94\x80\r\n");  // the line ended as DOS ends it
}

}  // namespace
