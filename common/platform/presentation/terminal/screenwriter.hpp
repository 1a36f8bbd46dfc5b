// The full-screen picture of the text console on a terminal: the 80 x 25 cells drawn
// at the top left, and on each update only the cells that differ from what the
// terminal already shows; rows that moved as a band (a scrolled list) are moved on the
// terminal with delete and insert line where that costs fewer bytes.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/pc/console.hpp"
#include "platform/presentation/terminal/palette.hpp"
#include "platform/presentation/terminal/termcaps.hpp"

namespace platform {

struct CursorPlace {
    int col = 1;
    int row = 1;
    bool visible = true;
};

class ScreenWriter {
public:
    explicit ScreenWriter(ColourDepth depth, TerminalErases erases = {});

    // Whether the terminal is exactly 80 x 25, so that an erase to the end of a row or
    // a clear touches no cell beyond the picture.
    void setFillsTerminal(bool fills) { fillsTerminal_ = fills; }

    // What the terminal shows is unknown (just entered, resized, handed back, cleared):
    // the next update draws every cell and sets the colours afresh.
    void invalidate();

    // Appends to `out` the bytes that make the terminal show `screen` with the cursor at
    // `cursor`. Nothing when the terminal shows it already.
    void update(const TextMemory& screen, CursorPlace cursor, std::string& out);

private:
    // Rows top..bottom (1-based) move up by `by` rows (down when negative).
    struct Shift {
        int top = 0, bottom = 0, by = 0;
        int gain = 0;  // cells that need no drawing after the move
    };

    // Draws every changed cell; with `rowsByColour`, each row the shorter of in order
    // and one colour at a time.
    void drawChanges(const TextMemory& screen, CursorPlace cursor, bool rowsByColour, std::string& out);
    void clearScreen(const TextMemory& screen, std::string& out);
    // Draws the cells of `row` from `first` to `last` that differ from what is shown,
    // those in attribute `attr` only where it is not -1.
    void drawRowCells(int row, int first, int last, int attr, const TextMemory& screen, std::string& out);
    // The same, one colour after another; false (nothing drawn) when they are of one.
    bool drawRowByColour(int row, int first, int last, const TextMemory& screen, std::string& out);
    // Erases the blanks from `col` on where that is shorter than writing them; the
    // column after what it erased, or `col` when it erased nothing.
    int eraseBlanks(int col, int last, int row, const TextMemory& screen, std::string& out);
    std::vector<Shift> shiftsWorthTrying(const TextMemory& screen) const;
    void shiftRows(const Shift& shift, std::string& out);
    // Cells of `screen`'s row that differ from what the terminal shows on `shownRow`.
    int cellsToDraw(int shownRow, const TextMemory& screen, int row) const;
    void hideCursor(std::string& out);
    void moveTo(int col, int row, const TextMemory& screen, std::string& out);
    void putCell(int col, int row, const TextMemory& screen, std::string& out);
    void setAttribute(std::uint8_t attr, std::string& out);

    TerminalErases erases_;
    bool fillsTerminal_ = false;
    std::array<std::string, 16> foreground_;
    std::array<std::string, 16> background_;
    TextMemory shown_{};
    std::array<bool, Rows> rowKnown_{};  // the terminal shows shown_'s row
    int attr_ = -1;     // the terminal's colours as a PC attribute; -1 unknown
    int col_ = 0;       // the terminal's cursor; 0 unknown, column 81 a pending wrap
    int row_ = 0;
    int cursorShown_ = -1;  // -1 unknown
};

}  // namespace platform
