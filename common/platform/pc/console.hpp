// The PC text console: 80 x 25 cells laid out like text video memory, a cursor, the
// current and normal attributes, and text output with the PC's control-byte rules.
// Presentations only show this model; tests look at it directly. It is cells and a
// cursor only: it never reads keys nor ends the program.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/pc/vga.hpp"

namespace platform {

inline constexpr int Columns = 80;
inline constexpr int Rows = 25;
inline constexpr int TextBytes = Columns * Rows * 2;

using TextMemory = std::array<std::uint8_t, TextBytes>;

// Byte offset of cell (column, row), both 1-based.
constexpr int cellOffset(int col, int row) { return 160 * (row - 1) + 2 * (col - 1); }

// Blanks (spaces in `attr`) into the cells from byte offset `from` up to `to`.
inline void fillBlank(TextMemory& text, int from, int to, std::uint8_t attr) {
    if (from >= to) return;
    // One cell, then the cells so far copied after themselves: a row in 7 copies.
    std::uint8_t* cells = text.data() + from;
    const auto bytes = static_cast<std::size_t>(to - from);
    cells[0] = ' ';
    cells[1] = attr;
    for (std::size_t done = 2; done < bytes; done *= 2) std::memcpy(cells + done, cells, std::min(done, bytes - done));
}

// What a line-oriented presentation needs to follow the text stream: every change the
// text output and cursor operations make, in order. Direct memory writes are not
// reported; a full-screen presentation diffs the cells instead.
class ConsoleStream {
public:
    virtual ~ConsoleStream() = default;
    virtual void glyph(std::uint8_t ch, std::uint8_t attr) = 0;  // shown at the cursor, which then moves right
    // Glyphs shown one after another on the cursor's row, which they do not leave.
    virtual void glyphs(std::string_view run, std::uint8_t attr) {
        for (const char c : run) glyph(static_cast<std::uint8_t>(c), attr);
    }
    virtual void bell() = 0;
    // The cursor went from (fromCol, fromRow) to (toCol, toRow); `scrolled` when the
    // move pushed the screen up one row (the row stays 25).
    virtual void moved(int fromCol, int fromRow, int toCol, int toRow, bool scrolled) = 0;
    virtual void clearedToEndOfLine() = 0;
    virtual void clearedScreen() = 0;
    // A video mode was set (the screen is cleared as part of it).
    virtual void videoModeSet(int mode) = 0;
};

class Console {
public:
    Console() { reset(); }

    // Blank screen (spaces in 07h), cursor (1, 1), attributes 07h, text mode 3.
    void reset();

    // Text output at the cursor in the current attribute.
    void write(std::string_view bytes);
    void write(char c) { write(std::string_view(&c, 1)); }
    void writeLine(std::string_view bytes = {});  // then CR LF
    // A decimal integer right-aligned in a field (width 0: just the digits).
    void writeInt(long long value, int width = 0);

    void gotoXY(int col, int row);  // ignored outside the screen
    int whereX() const { return col_; }
    int whereY() const { return row_; }
    void clearToEndOfLine();
    void clearScreen();

    // Mode 3 clears the screen, homes the cursor, restores the normal attribute and
    // switches direct writing on; mode 13h clears the frame (platform/pc/vga.hpp). In mode
    // 13h, text output with direct writing off is drawn by the video BIOS into the
    // frame's 40 x 25 cells, wrapping at column 40 and scrolling the picture at row 25.
    void setVideoMode(int mode);
    int videoMode() const { return vga().mode(); }

    std::uint8_t textAttr() const { return attr_; }
    std::uint8_t normalAttr() const { return normalAttr_; }
    void setTextAttr(std::uint8_t attr) { attr_ = attr; }
    void textColor(int foreground) { attr_ = static_cast<std::uint8_t>((attr_ & 0xF0) | (foreground & 0x0F)); }
    void textBackground(int background) { attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | ((background & 7) << 4)); }
    void setDirectVideo(bool on) { directVideo_ = on; }
    bool directVideo() const { return directVideo_; }

    // Text video memory, for whole-screen copies and direct cell writes.
    TextMemory& memory() { return text_; }
    const TextMemory& memory() const { return text_; }
    void copyIn(const TextMemory& image) { text_ = image; }
    std::uint8_t charAt(int col, int row) const { return text_[cellOffset(col, row)]; }
    std::uint8_t attrAt(int col, int row) const { return text_[cellOffset(col, row) + 1]; }
    void pokeChar(int col, int row, std::uint8_t ch) { text_[cellOffset(col, row)] = ch; }
    void pokeAttr(int col, int row, std::uint8_t attr) { text_[cellOffset(col, row) + 1] = attr; }

    // The mode 13h frame of palette indices, pixel (x, y) at 320 y + x.
    const Frame& frame() const { return vga().frame(); }

    void setStream(ConsoleStream* stream) { stream_ = stream; }
    // Called before each text output: the run-time check that acts on Ctrl-Break hooks
    // in here, so the model itself knows nothing of program ends.
    void setOutputCheck(void (*check)()) { outputCheck_ = check; }

private:
    void put(std::uint8_t ch);
    void moveTo(int col, int row, bool scrolled);
    void lineFeed();
    void scrollUp();
    // Text output goes into the mode 13h frame rather than text video memory.
    bool drawsIntoFrame() const { return videoMode() == GraphicsMode && !directVideo_; }
    int lineWidth() const { return videoMode() == GraphicsMode ? GraphicsColumns : Columns; }

    TextMemory text_{};
    int col_ = 1;
    int row_ = 1;
    std::uint8_t attr_ = 0x07;
    std::uint8_t normalAttr_ = 0x07;
    bool directVideo_ = true;
    ConsoleStream* stream_ = nullptr;
    void (*outputCheck_)() = nullptr;
};

// The one console of the program.
Console& console();

}  // namespace platform
