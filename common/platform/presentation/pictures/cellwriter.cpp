#include "platform/presentation/pictures/cellwriter.hpp"

#include "platform/charset/cp437.hpp"
#include "platform/presentation/terminal/cursormove.hpp"

namespace platform {

std::string sgrRgb(ColourDepth depth, Rgb rgb, bool background) {
    switch (depth) {
        case ColourDepth::TrueColour:
            return std::string(background ? "48;2;" : "38;2;") + std::to_string(rgb.r) + ';' + std::to_string(rgb.g) +
                   ';' + std::to_string(rgb.b);
        case ColourDepth::Indexed256:
            return std::string(background ? "48;5;" : "38;5;") + std::to_string(nearestXterm256(rgb));
        case ColourDepth::Basic16: break;
    }
    return sgrColour(ColourDepth::Basic16, nearestTextColour(rgb), background);
}

void CellWriter::invalidate() {
    valid_ = false;
    coloursKnown_ = false;
    x_ = y_ = -1;
    cursorHidden_ = false;
}

void CellWriter::setColours(const Cell& cell, std::string& out) {
    if (sameColours(cell)) return;
    const bool fgChanged = !coloursKnown_ || cell.fg != fg_;
    const bool bgChanged = !coloursKnown_ || cell.bg != bg_;
    out += "\x1b[";
    if (fgChanged) out += sgrRgb(depth_, cell.fg, false);
    if (fgChanged && bgChanged) out += ';';
    if (bgChanged) out += sgrRgb(depth_, cell.bg, true);
    out += 'm';
    fg_ = cell.fg;
    bg_ = cell.bg;
    coloursKnown_ = true;
}

void CellWriter::putCell(int x, int y, const CellGrid& grid, std::string& out) {
    const Cell& cell = grid.at(x, y);
    setColours(cell, out);
    // Control characters would move the cursor: they show as blanks.
    appendUtf8(out, cell.ch < 0x20 || (cell.ch >= 0x7F && cell.ch < 0xA0) ? U' ' : cell.ch);
    shown_.at(x, y) = cell;
    x_ = x + 1;
}

void CellWriter::moveTo(int x, int y, const CellGrid& grid, std::string& out) {
    // The cursor's places count from 1 there, from 0 here.
    const CursorAt from{x_ + 1, y_ + 1}, to{x + 1, y + 1};
    if (from == to) return;
    const int rewrite = rewritableCells(from, to, grid.width());
    bool same = rewrite > 0;
    for (int c = x_; same && c < x; ++c) same = sameColours(grid.at(c, y));
    if (same) {
        for (int c = x_; c < x; ++c) putCell(c, y, grid, out);
        return;
    }
    appendCursorMove(from, to, grid.width(), grid.height(), out);
    x_ = x;
    y_ = y;
}

void CellWriter::update(const CellGrid& grid, std::string& out) {
    if (!valid_ || shown_.width() != grid.width() || shown_.height() != grid.height()) {
        shown_.resize(grid.width(), grid.height());
        valid_ = false;
    }
    for (int y = 0; y < grid.height(); ++y) {
        for (int x = 0; x < grid.width(); ++x) {
            if (valid_ && shown_.at(x, y) == grid.at(x, y)) continue;
            if (!cursorHidden_) out += "\x1b[?25l";
            cursorHidden_ = true;
            moveTo(x, y, grid, out);
            putCell(x, y, grid, out);
        }
    }
    valid_ = true;
}

}  // namespace platform
