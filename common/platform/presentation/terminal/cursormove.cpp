#include "platform/presentation/terminal/cursormove.hpp"

namespace platform {

namespace {

// The cursor sits on a cell of its row (not unknown, not in a pending wrap).
bool onItsRow(CursorAt at, int width) { return at.col >= 1 && at.col <= width; }

}  // namespace

int rewritableCells(CursorAt from, CursorAt to, int width) {
    if (from.row != to.row || !onItsRow(from, width) || to.col <= from.col) return 0;
    const int gap = to.col - from.col;
    return gap <= RewriteGap ? gap : 0;
}

void appendCursorMove(CursorAt from, CursorAt to, int width, int height, std::string& out) {
    if (from == to) return;
    if (from.row == to.row && onItsRow(from, width) && to.col > from.col) {
        const int gap = to.col - from.col;
        out += "\x1b[";
        if (gap > 1) out += std::to_string(gap);
        out += 'C';
    } else if (to.col == 1 && from.row >= 1 && to.row == from.row + 1 && to.row <= height) {
        out += "\r\n";  // also ends a pending wrap; never below the screen, so never a scroll
    } else {
        out += "\x1b[";
        if (to.row != 1 || to.col != 1) out += std::to_string(to.row);
        if (to.col != 1) {
            out += ';';
            out += std::to_string(to.col);
        }
        out += 'H';
    }
}

}  // namespace platform
