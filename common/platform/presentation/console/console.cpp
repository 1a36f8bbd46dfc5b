#include "platform/presentation/console/console.hpp"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/charset/cp437.hpp"
#include "platform/host/interrupts.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/pc/vga.hpp"
#include "platform/presentation/console/consolecells.hpp"
#include "platform/presentation/console/consolekeys.hpp"
#include "platform/presentation/console/consolepicture.hpp"
#include "platform/presentation/terminal/keydelivery.hpp"

namespace platform {

namespace {

// The pure translations name the console's constants themselves.
static_assert(console_attr::ForegroundBlue == FOREGROUND_BLUE && console_attr::ForegroundGreen == FOREGROUND_GREEN &&
              console_attr::ForegroundRed == FOREGROUND_RED && console_attr::ForegroundIntensity == FOREGROUND_INTENSITY);
static_assert(console_attr::BackgroundBlue == BACKGROUND_BLUE && console_attr::BackgroundGreen == BACKGROUND_GREEN &&
              console_attr::BackgroundRed == BACKGROUND_RED && console_attr::BackgroundIntensity == BACKGROUND_INTENSITY);
static_assert(console_key::Cancel == VK_CANCEL && console_key::Back == VK_BACK && console_key::Tab == VK_TAB &&
              console_key::Return == VK_RETURN && console_key::Menu == VK_MENU && console_key::Escape == VK_ESCAPE);
static_assert(console_key::Prior == VK_PRIOR && console_key::Next == VK_NEXT && console_key::End == VK_END &&
              console_key::Home == VK_HOME && console_key::Left == VK_LEFT && console_key::Up == VK_UP &&
              console_key::Right == VK_RIGHT && console_key::Down == VK_DOWN && console_key::Insert == VK_INSERT &&
              console_key::Delete == VK_DELETE && console_key::F1 == VK_F1 && console_key::F10 == VK_F10);
static_assert(console_key::RightAlt == RIGHT_ALT_PRESSED && console_key::LeftAlt == LEFT_ALT_PRESSED &&
              console_key::RightCtrl == RIGHT_CTRL_PRESSED && console_key::LeftCtrl == LEFT_CTRL_PRESSED &&
              console_key::Shift == SHIFT_PRESSED);

using Clock = std::chrono::steady_clock;

constexpr auto RetracePeriod = std::chrono::nanoseconds(1'000'000'000 / 70);
// Ctrl-Break comes from the console's control handler on a thread of its own, which
// cannot wake a wait on the input: waits are cut into slices of this many milliseconds.
constexpr DWORD BreakSliceMilliseconds = 50;

constexpr SHORT ScreenColumns = Columns;
constexpr SHORT ScreenRows = Rows;

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

// A handle of the process's console. Input: the standard one when it is the console,
// else the console itself (keys for a program whose standard input is a file). Output:
// the screen buffer shown at the start, always opened anew: Wine's standard output
// handle stands for whichever buffer is active, so making it active again would leave
// the full screen's buffer on show.
struct ConsoleHandle {
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool opened = false;
    ConsoleHandle(DWORD standard, const wchar_t* device) {
        handle = ::GetStdHandle(standard);
        if (standard == STD_INPUT_HANDLE && isConsole(handle)) return;
        handle = ::CreateFileW(device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        opened = handle != INVALID_HANDLE_VALUE;
        if (opened && !isConsole(handle)) {
            ::CloseHandle(handle);
            handle = INVALID_HANDLE_VALUE;
            opened = false;
        }
    }
    ConsoleHandle(const ConsoleHandle&) = delete;
    ConsoleHandle& operator=(const ConsoleHandle&) = delete;
    ~ConsoleHandle() {
        if (opened) ::CloseHandle(handle);
    }
    bool valid() const { return handle != INVALID_HANDLE_VALUE; }
};

DWORD millisecondsUntil(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    return static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// Ctrl-C and Ctrl-Break come as control events (the input is processed; see takeInput):
// the break, which the program acts on at its next output or key read, instead of the
// end of the process halfway.
void onInterrupt() { requestBreak(); }

std::wstring wide(std::string_view cp437) {
    std::wstring out;
    for (const char c : cp437) out += static_cast<wchar_t>(cp437ToUnicode(static_cast<std::uint8_t>(c)));
    return out;
}

class ConsolePresentation final : public Presentation, private ConsoleStream {
public:
    ConsolePresentation() : input_(STD_INPUT_HANDLE, L"CONIN$"), output_(STD_OUTPUT_HANDLE, L"CONOUT$") {}
    ~ConsolePresentation() override {
        if (started_) finish(ProgramEnd{});
    }

    void start() override;
    void waitForKey() override;
    void pollKeys() override;
    void delay(int milliseconds) override;
    void waitRetrace() override;
    void deviceOutput() override { presentAtMostOncePerRetrace(); }
    void waitForDevice(int fd, int milliseconds) override;
    void finish(const ProgramEnd& end) override;
    void suspend() override;
    void resume() override;
    bool standardOutputIsDevice() const override { return true; }

private:
    // The console's text stream: written at the cursor of the user's screen buffer in
    // line mode; in full screen the cells are compared instead and only the bell is
    // passed on. Carriage returns, backspaces and line feeds go with the text; other
    // moves and the clears place the console's cursor and so send the text first.
    void glyph(std::uint8_t ch, std::uint8_t) override {
        if (fullScreen_) return;
        lineText_ += static_cast<wchar_t>(cp437ToUnicode(ch));
        ++lineColumn_;
    }
    void bell() override {
        if (fullScreen_) writeText(screen_, L"\a");
        else lineText_ += L'\a';
    }
    void moved(int fromCol, int fromRow, int toCol, int toRow, bool scrolled) override;
    void clearedToEndOfLine() override;
    void clearedScreen() override;
    void videoModeSet(int) override {
        if (!fullScreen_) enterFullScreen();
    }

    void enterFullScreen();
    void sizeScreen();
    void measureWindow();
    void leaveFullScreen();
    void takeInput();
    void giveBackModes();
    void present();
    void presentAtMostOncePerRetrace();
    void drawCells(const ConsoleCells& cells);
    void placeCursor(bool visible, int col, int row);
    void flushLine();
    void moveLineCursor(int dx, int dy);
    // Waits up to `milliseconds` (cut to a slice) for console input and queues the keys.
    void readInput(DWORD milliseconds);
    void queueKeys();
    void beep() { writeText(fullScreen_ && !suspended_ ? screen_ : output_.handle, L"\a"); }

    // The console's screen goes nowhere else once it is gone, so a failed write is dropped.
    static void writeText(HANDLE handle, const std::wstring& text) {
        if (text.empty()) return;
        DWORD written = 0;
        ::WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }

    ConsoleHandle input_;
    ConsoleHandle output_;
    HANDLE screen_ = INVALID_HANDLE_VALUE;  // the full screen's buffer
    bool ownScreen_ = false;                // screen_ was made here (else it is output_)
    DWORD inputMode_ = 0, outputMode_ = 0;  // as the user had them
    bool inputModeSaved_ = false, outputModeSaved_ = false;
    CONSOLE_CURSOR_INFO userCursor_{};
    bool userCursorSaved_ = false;
    std::wstring lineText_;  // line mode's text not yet written
    int lineColumn_ = 1;     // the console's column in line mode: where the user's cursor rests
    ConsoleCells wanted_{};
    ConsoleCells shown_{};
    bool shownKnown_ = false;
    int cursorCol_ = -1, cursorRow_ = -1;  // the full screen's cursor as shown
    int cursorVisible_ = -1;               // -1: unknown
    std::vector<DecodedKey> keys_;  // read and not yet queued: held while the notice stands
    Clock::time_point epoch_{};
    Clock::time_point lastPresent_{};
    bool started_ = false;
    bool fullScreen_ = false;
    bool suspended_ = false;
    bool inputClosed_ = false;
    bool redrawPending_ = false;
    // The window that shows the buffer, as the console says, and whether it is too small
    // for the screen: the notice stands instead, and keys wait until it is gone.
    int windowColumns_ = Columns, windowRows_ = Rows;
    bool tooSmall_ = false;
};

void ConsolePresentation::start() {
    if (output_.valid()) {
        outputModeSaved_ = ::GetConsoleMode(output_.handle, &outputMode_) != 0;
        userCursorSaved_ = ::GetConsoleCursorInfo(output_.handle, &userCursor_) != 0;
    }
    if (input_.valid()) inputModeSaved_ = ::GetConsoleMode(input_.handle, &inputMode_) != 0;
    inputClosed_ = !input_.valid();
    takeInput();
    host::takeEndingRequests();
    host::takeInterrupt(onInterrupt);
    started_ = true;
    epoch_ = Clock::now();
    console().setStream(this);
}

// Keys one at a time, no echo; resizes reported. Ctrl-C stays the console's to process:
// it comes as a control event, as the Win32 documentation has it for processed input,
// and the handler asks for the break. (Without processed input Ctrl-C would be a key
// record, but Wine 10's console in a terminal then takes the terminal's ^C as the end of
// its input and goes, leaving the program waiting on a console that answers no more.)
// The user's quick edit and insert settings stay as they were.
// Line mode's text is written with carriage return, backspace, bell and line feed acting
// and wrapping at the edge, as a command-line program's.
void ConsolePresentation::takeInput() {
    if (inputModeSaved_) {
        const DWORD kept = inputMode_ & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE);
        ::SetConsoleMode(input_.handle, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS | kept);
    }
    if (outputModeSaved_)
        ::SetConsoleMode(output_.handle, outputMode_ | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
}

void ConsolePresentation::giveBackModes() {
    if (inputModeSaved_) ::SetConsoleMode(input_.handle, inputMode_);
    if (outputModeSaved_) ::SetConsoleMode(output_.handle, outputMode_);
    if (userCursorSaved_) ::SetConsoleCursorInfo(output_.handle, &userCursor_);
}

void ConsolePresentation::flushLine() {
    writeText(output_.handle, lineText_);
    lineText_.clear();
}

void ConsolePresentation::moveLineCursor(int dx, int dy) {
    flushLine();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(output_.handle, &info)) return;
    const int x = std::clamp(info.dwCursorPosition.X + dx, 0, info.dwSize.X - 1);
    const int y = std::clamp(info.dwCursorPosition.Y + dy, 0, info.dwSize.Y - 1);
    ::SetConsoleCursorPosition(output_.handle, {static_cast<SHORT>(x), static_cast<SHORT>(y)});
}

void ConsolePresentation::moved(int fromCol, int fromRow, int toCol, int toRow, bool scrolled) {
    if (fullScreen_) return;
    lineColumn_ = toCol;
    if (fromCol > Columns) {
        // The wrap after a glyph in column 80: a buffer of 80 columns has wrapped
        // already, a wider one is still on the row and gets the line ended.
        flushLine();
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (::GetConsoleScreenBufferInfo(output_.handle, &info) && info.dwCursorPosition.X != 0) lineText_ += L"\r\n";
        return;
    }
    // Down by line feeds, which scroll the buffer at its bottom as the console does at
    // row 25; each starts the new row in column 1, and the column is set from there.
    int down = toRow - fromRow;
    if (scrolled) ++down;
    if (down > 0) {
        lineText_.append(static_cast<std::size_t>(down), L'\n');
        lineText_ += L'\r';
        if (toCol > 1) moveLineCursor(toCol - 1, 0);
        return;
    }
    if (down == 0 && toCol == fromCol) return;
    if (down == 0 && toCol == 1) lineText_ += L'\r';
    else if (down == 0 && toCol == fromCol - 1) lineText_ += L'\b';
    else moveLineCursor(toCol - fromCol, down);
}

void ConsolePresentation::clearedToEndOfLine() {
    if (fullScreen_) return;
    flushLine();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(output_.handle, &info)) return;
    const DWORD count = static_cast<DWORD>(info.dwSize.X - info.dwCursorPosition.X);
    DWORD done = 0;
    ::FillConsoleOutputCharacterW(output_.handle, L' ', count, info.dwCursorPosition, &done);
    ::FillConsoleOutputAttribute(output_.handle, info.wAttributes, count, info.dwCursorPosition, &done);
}

// A clear screen clears what the user sees and starts again at its top left, where the
// console's cursor now is too.
void ConsolePresentation::clearedScreen() {
    if (fullScreen_) return;
    flushLine();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(output_.handle, &info)) return;
    const COORD top{0, info.srWindow.Top};
    const DWORD count = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.srWindow.Bottom - info.srWindow.Top + 1);
    DWORD done = 0;
    ::FillConsoleOutputCharacterW(output_.handle, L' ', count, top, &done);
    ::FillConsoleOutputAttribute(output_.handle, info.wAttributes, count, top, &done);
    ::SetConsoleCursorPosition(output_.handle, top);
}

void ConsolePresentation::enterFullScreen() {
    flushLine();
    screen_ = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          CONSOLE_TEXTMODE_BUFFER, nullptr);
    ownScreen_ = screen_ != INVALID_HANDLE_VALUE;
    // A console that gives no second buffer gets the screen drawn into the user's.
    if (!ownScreen_) screen_ = output_.handle;
    else ::SetConsoleActiveScreenBuffer(screen_);
    sizeScreen();
    measureWindow();
    fullScreen_ = true;
    shownKnown_ = false;
    cursorVisible_ = -1;
}

// The buffer is the screen's 80 x 25, and the window shows all of it where the console
// lets it: the window is shrunk to fit first (it may never be larger than its buffer),
// then grown to the whole buffer. A console whose window is its terminal's keeps it.
// Where the console's largest window is smaller, buffer and window are that size, so
// that the notice is all there is to show (Wine's console draws the whole buffer into
// its terminal, scrolling it).
void ConsolePresentation::sizeScreen() {
    if (!ownScreen_) return;
    const COORD largest = ::GetLargestConsoleWindowSize(screen_);
    const SHORT columns = largest.X > 0 ? std::min(largest.X, ScreenColumns) : ScreenColumns;
    const SHORT rows = largest.Y > 0 ? std::min(largest.Y, ScreenRows) : ScreenRows;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(screen_, &info)) {
        const SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
        const SHORT height = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
        const SMALL_RECT fitting{0, 0, static_cast<SHORT>(std::min(width, columns) - 1),
                                 static_cast<SHORT>(std::min(height, rows) - 1)};
        ::SetConsoleWindowInfo(screen_, TRUE, &fitting);
    }
    ::SetConsoleScreenBufferSize(screen_, {columns, rows});
    const SMALL_RECT whole{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    ::SetConsoleWindowInfo(screen_, TRUE, &whole);
}

// The window as sized, which the console keeps within what the display (or the
// terminal that Wine's console draws in) can hold.
void ConsolePresentation::measureWindow() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(screen_, &info)) return;  // as it was
    windowColumns_ = info.srWindow.Right - info.srWindow.Left + 1;
    windowRows_ = info.srWindow.Bottom - info.srWindow.Top + 1;
}

void ConsolePresentation::leaveFullScreen() {
    if (ownScreen_) {
        ::SetConsoleActiveScreenBuffer(output_.handle);
        ::CloseHandle(screen_);
    }
    screen_ = INVALID_HANDLE_VALUE;
    ownScreen_ = false;
    fullScreen_ = false;
}

// Writes the rows from the first changed one to the last in one call.
void ConsolePresentation::drawCells(const ConsoleCells& cells) {
    int first = 0, last = Rows - 1;
    if (shownKnown_) {
        const auto rowDiffers = [&](int row) {
            const auto begin = static_cast<std::size_t>(row * Columns);
            return !std::equal(cells.begin() + begin, cells.begin() + begin + Columns, shown_.begin() + begin);
        };
        while (first < Rows && !rowDiffers(first)) ++first;
        if (first == Rows) return;
        while (!rowDiffers(last)) --last;
    }
    std::vector<CHAR_INFO> buffer(static_cast<std::size_t>((last - first + 1) * Columns));
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const ConsoleCell& cell = cells[static_cast<std::size_t>(first * Columns) + i];
        buffer[i].Char.UnicodeChar = static_cast<WCHAR>(cell.ch);
        buffer[i].Attributes = cell.attributes;
    }
    SMALL_RECT region{0, static_cast<SHORT>(first), ScreenColumns - 1, static_cast<SHORT>(last)};
    if (!::WriteConsoleOutputW(screen_, buffer.data(), {ScreenColumns, static_cast<SHORT>(last - first + 1)}, {0, 0},
                               &region)) {
        shownKnown_ = false;  // drawn again whole next time
        return;
    }
    std::copy(cells.begin() + first * Columns, cells.begin() + (last + 1) * Columns, shown_.begin() + first * Columns);
    shownKnown_ = true;
}

void ConsolePresentation::placeCursor(bool visible, int col, int row) {
    if (visible && (col != cursorCol_ || row != cursorRow_ || cursorVisible_ != 1)) {
        ::SetConsoleCursorPosition(screen_, {static_cast<SHORT>(col - 1), static_cast<SHORT>(row - 1)});
        cursorCol_ = col;
        cursorRow_ = row;
    }
    if (cursorVisible_ != static_cast<int>(visible)) {
        CONSOLE_CURSOR_INFO info{};
        if (!::GetConsoleCursorInfo(screen_, &info)) info.dwSize = 25;
        info.bVisible = visible ? TRUE : FALSE;
        ::SetConsoleCursorInfo(screen_, &info);
        cursorVisible_ = visible ? 1 : 0;
    }
}

void ConsolePresentation::present() {
    lastPresent_ = Clock::now();
    if (suspended_) return;
    if (!fullScreen_) {
        flushLine();
        redrawPending_ = false;
        return;
    }
    if (redrawPending_) {
        // Resized or given back by a child: the buffer is made the screen's size again
        // and everything is drawn.
        redrawPending_ = false;
        sizeScreen();
        measureWindow();
        shownKnown_ = false;
        cursorVisible_ = -1;
    }
    if (windowColumns_ < Columns || windowRows_ < Rows) {
        // Drawn into a window that cannot hold it, the screen would wrap and mix rows.
        tooSmall_ = true;
        tooSmallCells(windowColumns_, windowRows_, wanted_);
        drawCells(wanted_);
        placeCursor(false, 1, 1);
        return;
    }
    tooSmall_ = false;
    if (console().videoMode() == TextMode) {
        textScreenCells(console().memory(), wanted_);
        drawCells(wanted_);
        const int col = console().whereX(), row = console().whereY();
        placeCursor(col >= 1 && col <= Columns && row >= 1 && row <= Rows, col, row);
    } else {
        const GraphicsImage image{vga().frame().data(), &VgaDefaultPalette, &vga().text()};
        pictureCells(image, wanted_);
        drawCells(wanted_);
        placeCursor(false, 1, 1);
    }
    // The keys held while the notice stood, now that their effect can be seen.
    if (!keys_.empty()) platform::deliverKeys(keys_, false);
}

void ConsolePresentation::presentAtMostOncePerRetrace() {
    if (redrawPending_) {
        present();
        return;
    }
    if (Clock::now() - lastPresent_ < RetracePeriod) return;
    // A picture that a waiting key is about to change is not worth drawing.
    if (console().videoMode() == GraphicsMode && keyboard().hasKey()) return;
    present();
}

void ConsolePresentation::queueKeys() {
    // The PC's keyboard beeps at a key it cannot take, there and then.
    if (platform::deliverKeys(keys_, fullScreen_ && tooSmall_)) beep();
}

void ConsolePresentation::readInput(DWORD milliseconds) {
    milliseconds = std::min(milliseconds, BreakSliceMilliseconds);
    if (inputClosed_) {
        ::Sleep(milliseconds);
        return;
    }
    const DWORD waited = ::WaitForSingleObject(input_.handle, milliseconds);
    if (waited == WAIT_FAILED) {
        // The console is gone: no key will ever come, so the program ends as on Ctrl-Break.
        inputClosed_ = true;
        requestBreak();
        return;
    }
    if (waited != WAIT_OBJECT_0) return;
    DWORD pending = 0;
    if (!::GetNumberOfConsoleInputEvents(input_.handle, &pending) || pending == 0) return;
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!::ReadConsoleInputW(input_.handle, records, std::min<DWORD>(pending, 64), &count)) {
        inputClosed_ = true;
        requestBreak();
        return;
    }
    for (DWORD i = 0; i < count; ++i) {
        const INPUT_RECORD& record = records[i];
        if (record.EventType == KEY_EVENT) {
            const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
            translateKey({key.bKeyDown != FALSE, key.wRepeatCount, key.wVirtualKeyCode,
                          static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState},
                         keys_);
        } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            redrawPending_ = true;
        }
    }
    queueKeys();
}

void ConsolePresentation::waitForKey() {
    present();
    if (inputClosed_) {
        requestBreak();  // no key will ever come
        return;
    }
    while (!keyboard().hasKey() && !breakRequested()) {
        readInput(INFINITE);
        if (redrawPending_) present();
    }
}

void ConsolePresentation::pollKeys() {
    presentAtMostOncePerRetrace();
    readInput(0);
}

void ConsolePresentation::delay(int milliseconds) {
    present();
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    // Keys typed meanwhile are queued, as the PC's keyboard buffer keeps them; a
    // Ctrl-Break ends the wait early, since the program acts on it next anyway.
    while (Clock::now() < deadline && !breakRequested()) {
        readInput(millisecondsUntil(deadline));
        if (redrawPending_) present();
    }
}

// A Windows file or device takes its output in the write itself, so a device that holds
// the program is given a slice before it is tried again; a wait for the time alone
// lasts it out.
void ConsolePresentation::waitForDevice(int fd, int milliseconds) {
    present();
    std::optional<Clock::time_point> deadline;
    if (milliseconds >= 0) deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    if (fd >= 0) {
        readInput(deadline ? millisecondsUntil(*deadline) : BreakSliceMilliseconds);
        return;
    }
    while (!breakRequested() && (!deadline || Clock::now() < *deadline)) {
        readInput(deadline ? millisecondsUntil(*deadline) : INFINITE);
        if (redrawPending_) present();
    }
}

void ConsolePresentation::waitRetrace() {
    const auto sinceStart = Clock::now() - epoch_;
    const auto next = epoch_ + (sinceStart / RetracePeriod + 1) * RetracePeriod;
    while (Clock::now() < next && !breakRequested()) readInput(millisecondsUntil(next));
    presentAtMostOncePerRetrace();
}

void ConsolePresentation::finish(const ProgramEnd& end) {
    if (!started_) return;
    flushLine();
    if (fullScreen_) {
        const bool wasShown = !suspended_;
        leaveFullScreen();
        if (wasShown) {
            // The program's last words were written into the full screen, which is gone:
            // they are written again in the user's buffer, where they stay.
            std::wstring text;
            if (!end.finalMessage.empty() && lineColumn_ != 1) text += L"\r\n";  // on a line of its own
            if (!end.finalMessage.empty() && !end.context.empty()) text += wide(end.context) + L"\r\n";
            if (!end.finalMessage.empty()) text += wide(end.finalMessage) + L"\r\n";
            writeText(output_.handle, text);
        }
    } else if (!suspended_ && lineColumn_ != 1) {
        // The shell's prompt starts on a row of its own, as it did after DOS programs.
        writeText(output_.handle, L"\r\n");
    }
    giveBackModes();
    host::releaseInterrupt();
    host::releaseEndingRequests();
    console().setStream(nullptr);
    started_ = false;
    suspended_ = false;
}

void ConsolePresentation::suspend() {
    if (!started_ || suspended_) return;
    flushLine();
    if (fullScreen_ && ownScreen_) ::SetConsoleActiveScreenBuffer(output_.handle);
    giveBackModes();
    suspended_ = true;
}

void ConsolePresentation::resume() {
    if (!suspended_) return;
    suspended_ = false;
    takeInput();
    if (!fullScreen_) return;
    if (ownScreen_) ::SetConsoleActiveScreenBuffer(screen_);
    redrawPending_ = true;
    present();
}

}  // namespace

std::unique_ptr<Presentation> makeConsolePresentation() { return std::make_unique<ConsolePresentation>(); }

}  // namespace platform
