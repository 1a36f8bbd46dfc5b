#include "platform/presentation/terminal/screenwriter.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/charset/cp437.hpp"
#include "platform/presentation/terminal/cursormove.hpp"

namespace platform {

namespace {

// Moving rows pays only when it saves about this many rows' worth of cells: the rows
// it opens are drawn in full.
constexpr int MinShiftGain = 2;
// The bands tried per update, best first: a scrolled list has one.
constexpr std::size_t MaxShiftsTried = 3;

// Updates smaller than this arrive at the terminal whole, well within one read.
constexpr std::size_t SmallUpdate = 1024;

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

ScreenWriter::ScreenWriter(ColourDepth depth, TerminalErases erases) : erases_(std::move(erases)) {
    // The PC's 16 colours are the terminal's 16: on a 256-colour terminal their own
    // codes ("44") say them in a few bytes where the nearest palette index
    // ("48;5;19") takes several times as many. Only 24-bit colour shows the exact VGA
    // values, and is kept where the terminal has it.
    const ColourDepth attrDepth = depth == ColourDepth::Indexed256 ? ColourDepth::Basic16 : depth;
    for (int c = 0; c < 16; ++c) {
        foreground_[c] = sgrColour(attrDepth, c, false);
        background_[c] = sgrColour(attrDepth, c, true);
    }
}

void ScreenWriter::invalidate() {
    rowKnown_.fill(false);
    attr_ = -1;
    col_ = row_ = 0;
    cursorShown_ = -1;
}

void ScreenWriter::setAttribute(std::uint8_t attr, std::string& out) {
    if (attr_ == attr) return;
    const int fg = attr & 0x0F;
    const int bg = attr >> 4;  // blink off: backgrounds 8..15 are the bright colours
    const bool fgChanged = attr_ < 0 || (attr_ & 0x0F) != fg;
    const bool bgChanged = attr_ < 0 || (attr_ >> 4) != bg;
    out += "\x1b[";
    if (fgChanged) out += foreground_[fg];
    if (fgChanged && bgChanged) out += ';';
    if (bgChanged) out += background_[bg];
    out += 'm';
    attr_ = attr;
}

void ScreenWriter::putCell(int col, int row, const TextMemory& screen, std::string& out) {
    const int at = cellOffset(col, row);
    setAttribute(screen[at + 1], out);
    out += cp437ToUtf8(screen[at]);
    shown_[at] = screen[at];
    shown_[at + 1] = screen[at + 1];
    col_ = col + 1;  // after column 80: a pending wrap, good only for CR
}

void ScreenWriter::moveTo(int col, int row, const TextMemory& screen, std::string& out) {
    const CursorAt from{col_, row_}, to{col, row};
    if (from == to) return;
    const int rewrite = rewritableCells(from, to, Columns);
    bool sameColours = rewrite > 0;
    for (int c = col_; sameColours && c < col; ++c) sameColours = screen[cellOffset(c, row) + 1] == attr_;
    if (sameColours) {
        for (int c = col_; c < col; ++c) putCell(c, row, screen, out);
        return;
    }
    appendCursorMove(from, to, Columns, Rows, out);
    col_ = col;
    row_ = row;
}

int ScreenWriter::cellsToDraw(int shownRow, const TextMemory& screen, int row) const {
    if (!rowKnown_[shownRow - 1]) return Columns;
    const int from = cellOffset(1, shownRow), to = cellOffset(1, row);
    int differing = 0;
    for (int i = 0; i < 2 * Columns; i += 2)
        differing += shown_[from + i] != screen[to + i] || shown_[from + i + 1] != screen[to + i + 1];
    return differing;
}

void ScreenWriter::hideCursor(std::string& out) {
    if (cursorShown_ != 0) out += "\x1b[?25l";  // no cursor flying over the picture
    cursorShown_ = 0;
}

std::vector<ScreenWriter::Shift> ScreenWriter::shiftsWorthTrying(const TextMemory& screen) const {
    std::array<int, Rows + 1> inPlace{};
    int rowsChanged = 0;
    for (int row = 1; row <= Rows; ++row) {
        inPlace[row] = cellsToDraw(row, screen, row);
        rowsChanged += inPlace[row] != 0;
    }
    if (rowsChanged < MinShiftGain) return {};
    // For each distance up and down, the band of rows that gains the most cells by
    // coming from that far away (a row that differs only in the scroll bar still
    // counts); the largest sum over consecutive rows.
    std::vector<Shift> found;
    for (int by = -(Rows - 1); by <= Rows - 1; ++by) {
        if (by == 0) continue;
        Shift best{};
        int runStart = 0, runGain = 0;
        for (int row = std::max(1, 1 - by); row <= std::min(Rows, Rows - by); ++row) {
            const int gain = inPlace[row] - cellsToDraw(row + by, screen, row);
            if (runStart == 0 || runGain <= 0) runStart = row, runGain = 0;
            runGain += gain;
            if (runGain > best.gain)
                best = by > 0 ? Shift{runStart, row + by, by, runGain} : Shift{runStart + by, row, by, runGain};
        }
        if (best.gain >= MinShiftGain * Columns / 2) found.push_back(best);
    }
    std::sort(found.begin(), found.end(), [](const Shift& x, const Shift& y) { return x.gain > y.gain; });
    if (found.size() > MaxShiftsTried) found.resize(MaxShiftsTried);
    return found;
}

void ScreenWriter::shiftRows(const Shift& shift, std::string& out) {
    // Delete lines, then insert as many further down (or the other way round): the rows
    // between move, the rows below the band come back to where they were, on a terminal
    // of any height, and no scroll region is left behind to reset.
    const int by = shift.by > 0 ? shift.by : -shift.by;
    const auto lines = [&](int row, char op) {
        out += "\x1b[";
        if (row != 1) appendNumber(out, row);
        out += 'H';
        out += "\x1b[";
        if (by > 1) appendNumber(out, by);
        out += op;
    };
    hideCursor(out);
    if (shift.by > 0) {
        lines(shift.top, 'M');
        lines(shift.bottom - by + 1, 'L');
    } else {
        lines(shift.bottom - by + 1, 'M');
        lines(shift.top, 'L');
    }
    // What the terminal shows now: the band moved, the rows it opened unknown (they
    // are blank in a colour that depends on the terminal).
    const auto rowAt = [&](int row) { return shown_.begin() + cellOffset(1, row); };
    if (shift.by > 0) {
        std::copy(rowAt(shift.top + by), rowAt(shift.bottom + 1), rowAt(shift.top));
        std::copy(rowKnown_.begin() + shift.top - 1 + by, rowKnown_.begin() + shift.bottom, rowKnown_.begin() + shift.top - 1);
        std::fill(rowKnown_.begin() + shift.bottom - by, rowKnown_.begin() + shift.bottom, false);
    } else {
        std::copy_backward(rowAt(shift.top), rowAt(shift.bottom - by + 1), rowAt(shift.bottom + 1));
        std::copy_backward(rowKnown_.begin() + shift.top - 1, rowKnown_.begin() + shift.bottom - by,
                           rowKnown_.begin() + shift.bottom);
        std::fill(rowKnown_.begin() + shift.top - 1, rowKnown_.begin() + shift.top - 1 + by, false);
    }
    col_ = row_ = 0;  // terminals differ in where insert and delete line leave the cursor
}

void ScreenWriter::update(const TextMemory& screen, CursorPlace cursor, std::string& out) {
    const bool cursorWasShown = cursorShown_ == 1;
    // When rows have moved (the list scrolled), moving them on the terminal and drawing
    // the rest may cost less than drawing every changed cell; a screen that changed
    // nearly whole (a question, the viewer, a redraw) may cost less cleared and drawn on
    // blank, where the terminal can clear in colour; and a row whose colours alternate
    // may cost less drawn one colour at a time. Each way is tried on a copy of the
    // writer and the shortest bytes are sent.
    std::string bytes;
    ScreenWriter best = *this;
    best.drawChanges(screen, cursor, false, bytes);
    const auto consider = [&](const ScreenWriter& start, const std::string& startBytes, bool inOrderToo) {
        for (const bool byColour : {false, true}) {
            if (!byColour && !inOrderToo) continue;
            ScreenWriter trial = start;
            std::string trialBytes = startBytes;
            trial.drawChanges(screen, cursor, byColour, trialBytes);
            if (trialBytes.size() < bytes.size()) {
                best = std::move(trial);
                bytes = std::move(trialBytes);
            }
        }
    };
    consider(*this, {}, false);  // in order: the first tried
    for (const Shift& shift : shiftsWorthTrying(screen)) {
        ScreenWriter shifted = *this;
        std::string shiftBytes;
        shifted.shiftRows(shift, shiftBytes);
        consider(shifted, shiftBytes, true);
    }
    if (!erases_.clear.empty() && fillsTerminal_) {
        ScreenWriter cleared = *this;
        std::string clearBytes;
        cleared.clearScreen(screen, clearBytes);
        consider(cleared, clearBytes, true);
    }
    *this = std::move(best);
    // A small update reaches the terminal in one read and is drawn at once: hiding the
    // cursor around it (as a large one needs) would only add bytes.
    const std::string_view hide = "\x1b[?25l", show = "\x1b[?25h";
    if (cursorWasShown && cursor.visible && bytes.size() < SmallUpdate && bytes.starts_with(hide) &&
        bytes.ends_with(show)) {
        out.append(bytes, hide.size(), bytes.size() - hide.size() - show.size());
        return;
    }
    out += bytes;
}

void ScreenWriter::drawChanges(const TextMemory& screen, CursorPlace cursor, bool rowsByColour, std::string& out) {
    bool drawing = false;
    for (int row = 1; row <= Rows; ++row) {
        const bool known = rowKnown_[row - 1];
        int first = 0, last = 0;
        for (int col = 1; col <= Columns; ++col) {
            const int at = cellOffset(col, row);
            if (known && shown_[at] == screen[at] && shown_[at + 1] == screen[at + 1]) continue;
            if (first == 0) first = col;
            last = col;
        }
        if (first == 0) continue;
        if (!drawing) {
            hideCursor(out);
            drawing = true;
        }
        // A row whose colours alternate (a help bar of keys and what they do) may cost
        // less drawn one colour at a time, moving over the cells of the others, where
        // a colour's code is long (24-bit): the shorter way is taken for the row.
        std::string inOrder;
        if (rowsByColour) {
            ScreenWriter byColour = *this;
            std::string byColourBytes;
            const bool tried = byColour.drawRowByColour(row, first, last, screen, byColourBytes);
            ScreenWriter plain = *this;
            plain.drawRowCells(row, first, last, -1, screen, inOrder);
            if (tried && byColourBytes.size() < inOrder.size()) {
                *this = std::move(byColour);
                inOrder = std::move(byColourBytes);
            } else {
                *this = std::move(plain);
            }
        } else {
            drawRowCells(row, first, last, -1, screen, inOrder);
        }
        out += inOrder;
        rowKnown_[row - 1] = true;
    }
    if (cursor.visible) {
        moveTo(cursor.col, cursor.row, screen, out);
        if (cursorShown_ != 1) out += "\x1b[?25h";
        cursorShown_ = 1;
    } else if (cursorShown_ != 0) {
        out += "\x1b[?25l";
        cursorShown_ = 0;
    }
}

void ScreenWriter::drawRowCells(int row, int first, int last, int attr, const TextMemory& screen, std::string& out) {
    const bool known = rowKnown_[row - 1];
    for (int col = first; col <= last; ++col) {
        const int at = cellOffset(col, row);
        if (attr >= 0 && screen[at + 1] != attr) continue;
        if (known && shown_[at] == screen[at] && shown_[at + 1] == screen[at + 1]) continue;
        if (const int after = eraseBlanks(col, last, row, screen, out); after != col) {
            col = after - 1;
            continue;
        }
        moveTo(col, row, screen, out);
        putCell(col, row, screen, out);
    }
}

bool ScreenWriter::drawRowByColour(int row, int first, int last, const TextMemory& screen, std::string& out) {
    // The colours of the cells to draw, the one the terminal has first, then as they come.
    // (`last` differs from what is shown, so its colour is among them.)
    const bool known = rowKnown_[row - 1];
    std::vector<std::uint8_t> colours;
    for (int col = first; col <= last; ++col) {
        const int at = cellOffset(col, row);
        if (known && shown_[at] == screen[at] && shown_[at + 1] == screen[at + 1]) continue;
        if (std::find(colours.begin(), colours.end(), screen[at + 1]) == colours.end()) colours.push_back(screen[at + 1]);
    }
    if (colours.size() < 2) return false;
    // The row's last colour last, so that the terminal is left in the colours drawing in
    // order leaves it in, which the next row and the next update start from.
    const std::uint8_t lastColour = screen[cellOffset(last, row) + 1];
    const auto final = std::find(colours.begin(), colours.end(), lastColour);
    std::rotate(final, final + 1, colours.end());
    if (const auto current = std::find(colours.begin(), colours.end() - 1, attr_); current != colours.end() - 1)
        std::rotate(colours.begin(), current, current + 1);
    for (const std::uint8_t attr : colours) drawRowCells(row, first, last, attr, screen, out);
    return true;
}

// Clears the terminal in the colours of the screen's most common blank, so that only
// the other cells are drawn.
void ScreenWriter::clearScreen(const TextMemory& screen, std::string& out) {
    std::array<int, 256> blanks{};
    for (int i = 0; i < TextBytes; i += 2)
        if (screen[i] == ' ') ++blanks[screen[i + 1]];
    const auto attr = static_cast<std::uint8_t>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
    hideCursor(out);
    setAttribute(attr, out);
    out += erases_.clear;
    for (int i = 0; i < TextBytes; i += 2) {
        shown_[i] = ' ';
        shown_[i + 1] = attr;
    }
    rowKnown_.fill(true);
    col_ = row_ = 1;
}

int ScreenWriter::eraseBlanks(int col, int last, int row, const TextMemory& screen, std::string& out) {
    if (!erases_.characters && !(erases_.toEndOfLine && fillsTerminal_)) return col;
    const int at = cellOffset(col, row);
    if (screen[at] != ' ') return col;
    // The run of blanks in one colour from here, and the cells of it to be drawn.
    const std::uint8_t attr = screen[at + 1];
    const bool known = rowKnown_[row - 1];
    int end = col, changed = 0;
    for (; end <= Columns && screen[cellOffset(end, row)] == ' ' && screen[cellOffset(end, row) + 1] == attr; ++end) {
        const int cell = cellOffset(end, row);
        changed += !known || shown_[cell] != ' ' || shown_[cell + 1] != attr;
    }
    const int count = end - col;
    std::string erase;
    if (end > Columns && erases_.toEndOfLine && fillsTerminal_) {
        erase = "\x1b[K";
    } else if (erases_.characters) {
        erase = "\x1b[";
        if (count > 1) erase += std::to_string(count);
        erase += 'X';
    } else {
        return col;
    }
    // The cursor stays where the erase began: moving on past the run costs about as
    // much again when more is drawn after it.
    const std::size_t cost = erase.size() * (end <= last ? 2 : 1);
    if (cost >= static_cast<std::size_t>(changed)) return col;
    moveTo(col, row, screen, out);
    setAttribute(attr, out);
    out += erase;
    for (int c = col; c < end; ++c) {
        shown_[cellOffset(c, row)] = ' ';
        shown_[cellOffset(c, row) + 1] = attr;
    }
    return end;
}

}  // namespace platform
