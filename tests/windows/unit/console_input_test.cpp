// The console presentation on the process's real console: key records put into its
// input come out as the PC's key codes, and the user's screen buffer, its modes and its
// contents are as they were when the program ends. Needs a console (Wine gives one when
// its standard input is a terminal).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/pc/runtime.hpp"
#include "platform/presentation/console/console.hpp"
#include "platform/presentation/presentation.hpp"

namespace {

using namespace platform;

HANDLE consoleHandle(const wchar_t* name) {
    return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         0, nullptr);
}

INPUT_RECORD keyRecord(bool down, WORD virtualKey, wchar_t ch, DWORD state = 0, WORD repeat = 1) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    record.Event.KeyEvent.wRepeatCount = repeat;
    record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
    record.Event.KeyEvent.wVirtualScanCode = static_cast<WORD>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    record.Event.KeyEvent.uChar.UnicodeChar = ch;
    record.Event.KeyEvent.dwControlKeyState = state;
    return record;
}

// A key pressed and let go.
void press(std::vector<INPUT_RECORD>& records, WORD virtualKey, wchar_t ch, DWORD state = 0) {
    records.push_back(keyRecord(true, virtualKey, ch, state));
    records.push_back(keyRecord(false, virtualKey, ch, state));
}

class ConsolePresentationTest : public ::testing::Test {
protected:
    void SetUp() override {
        input = consoleHandle(L"CONIN$");
        output = consoleHandle(L"CONOUT$");
        DWORD mode = 0;
        if (!::GetConsoleMode(input, &mode) || !::GetConsoleMode(output, &mode))
            GTEST_FAIL() << "no console: run with a terminal as standard input (tests/windows/in_terminal.sh)";
        ::FlushConsoleInputBuffer(input);
        keyboard().clear();
        clearBreak();
        console().reset();
        presentation_ = makeConsolePresentation();
        setPresentation(presentation_.get());
    }
    void TearDown() override {
        setPresentation(nullptr);
        keyboard().clear();
        clearBreak();
        if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
        if (output != INVALID_HANDLE_VALUE) ::CloseHandle(output);
    }

    void type(const std::vector<INPUT_RECORD>& records) {
        DWORD written = 0;
        ASSERT_TRUE(::WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written));
        ASSERT_EQ(written, records.size());
    }
    // Every code queued until the input is used up.
    std::vector<int> codes() {
        std::vector<int> out;
        DWORD pending = 1;
        while (!breakRequested() && ::GetNumberOfConsoleInputEvents(input, &pending) && pending > 0) {
            presentation().pollKeys();
            while (keyboard().hasKey()) out.push_back(keyboard().pop());
        }
        while (keyboard().hasKey()) out.push_back(keyboard().pop());
        return out;
    }

    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE output = INVALID_HANDLE_VALUE;
    std::unique_ptr<Presentation> presentation_;
};

TEST_F(ConsolePresentationTest, KeyRecordsBecomeThePcKeyCodes) {
    presentation().start();
    std::vector<INPUT_RECORD> records;
    press(records, VK_DOWN, 0, ENHANCED_KEY);
    press(records, VK_NEXT, 0);
    press(records, VK_DELETE, 0, ENHANCED_KEY);
    press(records, VK_F10, 0);
    press(records, VK_ESCAPE, 0x1B);
    press(records, VK_RETURN, L'\r');
    press(records, VK_BACK, 8);
    press(records, 'A', L'a');
    press(records, 'E', L'\u00E9');  // é: 82h in code page 437
    // Alt-X as Wine's console gives it from a terminal: Alt, then the letter with Alt held.
    records.push_back(keyRecord(true, VK_MENU, 0, LEFT_ALT_PRESSED));
    press(records, 'X', L'x', LEFT_ALT_PRESSED);
    records.push_back(keyRecord(false, VK_MENU, 0));
    // Shift alone and F11 give the PC nothing; a resize is no key.
    press(records, VK_SHIFT, 0, SHIFT_PRESSED);
    press(records, VK_F11, 0);
    INPUT_RECORD resize{};
    resize.EventType = WINDOW_BUFFER_SIZE_EVENT;
    resize.Event.WindowBufferSizeEvent.dwSize = {100, 30};
    records.push_back(resize);
    records.push_back(keyRecord(true, 'B', L'b', 0, 3));  // held: three
    type(records);

    EXPECT_EQ(codes(), (std::vector<int>{0, 80, 0, 81, 0, 83, 0, 68, 27, 13, 8, 'a', 0x82, 0, 45, 'b', 'b', 'b'}));
    EXPECT_FALSE(breakRequested());
    presentation().finish(ProgramEnd{});
}

// Ctrl-C is the console's to process: it reaches the program as a control event, on a
// thread of the console's and in no order with the key records, so the key before it is
// read first.
TEST_F(ConsolePresentationTest, CtrlCIsTheBreakAndTheKeysBeforeItStay) {
    presentation().start();
    std::vector<INPUT_RECORD> up;
    press(up, VK_UP, 0, ENHANCED_KEY);
    type(up);
    presentation().waitForKey();
    ASSERT_TRUE(keyboard().hasKey());
    std::vector<INPUT_RECORD> ctrlC;
    press(ctrlC, 'C', 3, LEFT_CTRL_PRESSED);
    type(ctrlC);
    presentation().waitForDevice(-1, -1);  // a wait that only the break ends
    EXPECT_TRUE(breakRequested());
    std::vector<int> queued;
    while (keyboard().hasKey()) queued.push_back(keyboard().pop());
    EXPECT_EQ(queued, (std::vector<int>{0, 72}));
    presentation().finish(ProgramEnd{});
}

// The first row of a screen buffer, without trailing blanks.
std::wstring firstRow(HANDLE buffer) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(buffer, &info)) return L"?";
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(info.dwSize.X));
    SMALL_RECT region{0, 0, static_cast<SHORT>(info.dwSize.X - 1), 0};
    if (!::ReadConsoleOutputW(buffer, cells.data(), {info.dwSize.X, 1}, {0, 0}, &region)) return L"?";
    std::wstring text;
    for (const CHAR_INFO& cell : cells) text += cell.Char.UnicodeChar;
    return text.substr(0, text.find_last_not_of(L' ') + 1);
}

// The first row of the buffer the console shows now.
std::wstring shownFirstRow() {
    const HANDLE shown = consoleHandle(L"CONOUT$");
    const std::wstring row = firstRow(shown);
    ::CloseHandle(shown);
    return row;
}

TEST_F(ConsolePresentationTest, TheUsersBufferModesAndContentsComeBack) {
    const std::wstring marker = L"the user's own line";
    DWORD written = 0;
    ::WriteConsoleOutputCharacterW(output, marker.data(), static_cast<DWORD>(marker.size()), {0, 0}, &written);
    DWORD inputMode = 0, outputMode = 0;
    ::GetConsoleMode(input, &inputMode);
    ::GetConsoleMode(output, &outputMode);
    ASSERT_EQ(shownFirstRow().substr(0, marker.size()), marker);
    const std::wstring before = firstRow(output);

    presentation().start();
    // Keys one at a time, without echo; Ctrl-C processed by the console, as the break.
    DWORD running = 0;
    ::GetConsoleMode(input, &running);
    EXPECT_EQ(running & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT),
              DWORD{ENABLE_PROCESSED_INPUT});
    console().setVideoMode(TextMode);
    console().write("Filename and a frame");
    type({keyRecord(true, VK_DOWN, 0)});
    presentation().waitForKey();
    EXPECT_TRUE(keyboard().hasKey());
    // The full screen is shown, in a buffer of its own: the user's is untouched.
    EXPECT_EQ(shownFirstRow(), L"Filename and a frame");
    EXPECT_EQ(firstRow(output), before);
    presentation().finish(ProgramEnd{});

    // The user's buffer is the one shown again, as it was, in its modes.
    EXPECT_EQ(shownFirstRow(), before);
    DWORD after = 0;
    ::GetConsoleMode(input, &after);
    EXPECT_EQ(after, inputMode);
    ::GetConsoleMode(output, &after);
    EXPECT_EQ(after, outputMode);
}

}  // namespace
