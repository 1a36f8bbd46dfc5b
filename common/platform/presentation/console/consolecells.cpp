#include "platform/presentation/console/consolecells.hpp"

#include "platform/charset/cp437.hpp"
#include "platform/presentation/terminal/toosmallnotice.hpp"

namespace platform {

namespace {

// Both number their colours with blue in bit 0, green in bit 1, red in bit 2 and
// brightness in bit 3; the bits are spelt out so the table in the tests holds either way.
std::uint16_t colourBits(int colour, std::uint16_t blue, std::uint16_t green, std::uint16_t red, std::uint16_t bright) {
    std::uint16_t bits = 0;
    if (colour & 1) bits |= blue;
    if (colour & 2) bits |= green;
    if (colour & 4) bits |= red;
    if (colour & 8) bits |= bright;
    return bits;
}

}  // namespace

std::uint16_t consoleColours(int foreground, int background) {
    using namespace console_attr;
    return static_cast<std::uint16_t>(
        colourBits(foreground, ForegroundBlue, ForegroundGreen, ForegroundRed, ForegroundIntensity) |
        colourBits(background, BackgroundBlue, BackgroundGreen, BackgroundRed, BackgroundIntensity));
}

std::uint16_t consoleAttributes(std::uint8_t pcAttribute) { return consoleColours(pcAttribute & 0x0F, pcAttribute >> 4); }

ConsoleCell consoleCell(std::uint8_t ch, std::uint8_t pcAttribute) {
    // Every glyph of the code page lies in the Basic Multilingual Plane: one UTF-16 unit.
    return {static_cast<char16_t>(cp437ToUnicode(ch)), consoleAttributes(pcAttribute)};
}

void textScreenCells(const TextMemory& screen, ConsoleCells& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = consoleCell(screen[2 * i], screen[2 * i + 1]);
}

void tooSmallCells(int width, int height, ConsoleCells& cells) {
    // The terminal's default colours, which the terminal's notice is written in.
    constexpr std::uint8_t Plain = 0x07;
    cells.fill(consoleCell(' ', Plain));
    for (const NoticeLine& line : tooSmallNoticeLines(width, height)) {
        if (line.row > Rows) break;
        for (std::size_t i = 0; i < line.text.size() && line.col + static_cast<int>(i) <= Columns; ++i) {
            const auto at = static_cast<std::size_t>((line.row - 1) * Columns + line.col - 1) + i;
            cells[at] = consoleCell(static_cast<std::uint8_t>(line.text[i]), Plain);
        }
    }
}

}  // namespace platform
