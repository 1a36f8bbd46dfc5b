#include "platform/display/screenwriter.hpp"

#include <vector>

#include "platform/cp437.hpp"

namespace platform {

namespace {

// Unchanged cells this close ahead are written again instead of moving over them: it
// costs no more than a cursor movement.
constexpr int RewriteGap = 3;

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

ScreenWriter::ScreenWriter(ColourDepth depth) {
    for (int c = 0; c < 16; ++c) {
        foreground_[c] = sgrColour(depth, c, false);
        background_[c] = sgrColour(depth, c, true);
    }
}

void ScreenWriter::invalidate() {
    valid_ = false;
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
    if (row_ == row && col_ == col) return;
    if (row_ == row && col_ >= 1 && col_ <= Columns && col > col_) {
        const int gap = col - col_;
        bool sameColours = gap <= RewriteGap;
        for (int c = col_; sameColours && c < col; ++c) sameColours = screen[cellOffset(c, row) + 1] == attr_;
        if (sameColours) {
            for (int c = col_; c < col; ++c) putCell(c, row, screen, out);
            return;
        }
        out += "\x1b[";
        if (gap > 1) appendNumber(out, gap);
        out += 'C';
        col_ = col;
        return;
    }
    if (col == 1 && row_ >= 1 && row == row_ + 1) {
        out += "\r\n";  // also ends a pending wrap; the row above the bottom never scrolls
    } else {
        out += "\x1b[";
        if (row != 1 || col != 1) appendNumber(out, row);
        if (col != 1) {
            out += ';';
            appendNumber(out, col);
        }
        out += 'H';
    }
    col_ = col;
    row_ = row;
}

void ScreenWriter::update(const TextMemory& screen, CursorPlace cursor, std::string& out) {
    bool drawing = false;
    for (int row = 1; row <= Rows; ++row) {
        int first = 0, last = 0;
        for (int col = 1; col <= Columns; ++col) {
            const int at = cellOffset(col, row);
            if (valid_ && shown_[at] == screen[at] && shown_[at + 1] == screen[at + 1]) continue;
            if (first == 0) first = col;
            last = col;
        }
        if (first == 0) continue;
        if (!drawing) {
            if (cursorShown_ != 0) out += "\x1b[?25l";  // no cursor flying over the picture
            cursorShown_ = 0;
            drawing = true;
        }
        for (int col = first; col <= last; ++col) {
            const int at = cellOffset(col, row);
            if (valid_ && shown_[at] == screen[at] && shown_[at + 1] == screen[at + 1]) continue;
            moveTo(col, row, screen, out);
            putCell(col, row, screen, out);
        }
    }
    valid_ = true;
    if (cursor.visible) {
        moveTo(cursor.col, cursor.row, screen, out);
        if (cursorShown_ != 1) out += "\x1b[?25h";
        cursorShown_ = 1;
    } else if (cursorShown_ != 0) {
        out += "\x1b[?25l";
        cursorShown_ = 0;
    }
}

std::string tooSmallNotice(int width, int height) {
    const std::string text = "Quorlan needs a terminal of at least 80 x 25; this one is " + std::to_string(width) +
                             " x " + std::to_string(height) + ".";
    // Broken at spaces into lines that fit the width.
    std::vector<std::string> lines;
    const std::size_t limit = width > 0 ? static_cast<std::size_t>(width) : 1;
    std::string line;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(pos, end - pos);
        pos = end + 1;
        while (word.size() > limit) {  // a word wider than the terminal is cut
            if (!line.empty()) lines.push_back(line), line.clear();
            lines.push_back(word.substr(0, limit));
            word.erase(0, limit);
        }
        if (line.empty()) line = word;
        else if (line.size() + 1 + word.size() <= limit) line += ' ' + word;
        else lines.push_back(line), line = word;
    }
    if (!line.empty()) lines.push_back(line);

    std::string out = "\x1b[0m\x1b[?25l\x1b[2J";
    const int top = height > static_cast<int>(lines.size()) ? (height - static_cast<int>(lines.size())) / 2 + 1 : 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int row = top + static_cast<int>(i);
        if (height > 0 && row > height) break;
        const int col = static_cast<int>(limit - lines[i].size()) / 2 + 1;
        out += "\x1b[" + std::to_string(row) + ';' + std::to_string(col) + 'H' + lines[i];
    }
    return out;
}

}  // namespace platform
