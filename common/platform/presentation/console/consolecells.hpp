// The PC text screen as Windows console cells: each cell a UTF-16 character and a
// console attribute word, laid out as the console's CHAR_INFO is, so the adapter copies
// them into one WriteConsoleOutputW call. Pure functions: no windows.h here.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/console.hpp"

namespace platform {

struct ConsoleCell {
    char16_t ch = u' ';
    std::uint16_t attributes = 0;
    friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

using ConsoleCells = std::array<ConsoleCell, Columns * Rows>;

// The console's attribute bits (FOREGROUND_*, BACKGROUND_* in wincon.h).
namespace console_attr {
inline constexpr std::uint16_t ForegroundBlue = 0x0001, ForegroundGreen = 0x0002, ForegroundRed = 0x0004,
                               ForegroundIntensity = 0x0008;
inline constexpr std::uint16_t BackgroundBlue = 0x0010, BackgroundGreen = 0x0020, BackgroundRed = 0x0040,
                               BackgroundIntensity = 0x0080;
}  // namespace console_attr

// The console attribute of a PC text attribute. Blink is off, as on the terminal: bit 7
// makes the background bright.
std::uint16_t consoleAttributes(std::uint8_t pcAttribute);
// The console attribute of PC colours `foreground` and `background`, both 0..15.
std::uint16_t consoleColours(int foreground, int background);

// One text cell: its code page 437 glyph as Unicode (code 0 a blank) in its colours.
ConsoleCell consoleCell(std::uint8_t ch, std::uint8_t pcAttribute);

// The whole 80 x 25 text screen, row by row.
void textScreenCells(const TextMemory& screen, ConsoleCells& cells);

// The notice that a window of `width` x `height` cannot hold the screen, as the terminal
// shows it, in the window's part of the cells (its top left); the rest blank.
void tooSmallCells(int width, int height, ConsoleCells& cells);

}  // namespace platform
