// The cursor's shortest way from the cell where the terminal has it to the next cell
// a screen writer draws, shared by the text console's writer and the pictures' cell
// writer. Rows and columns count from 1; 0 is a place not known.
#pragma once

#include <string>

namespace platform {

struct CursorAt {
    int col = 0;  // one past the last column: a pending wrap
    int row = 0;
    friend bool operator==(const CursorAt&, const CursorAt&) = default;
};

// Unchanged cells this close ahead on the cursor's row are written again instead of
// moving over them: it costs no more than a cursor movement.
inline constexpr int RewriteGap = 3;

// The cells from `from` up to `to` that are worth writing again rather than moving
// over, where they show in the colours in force: 0 when `to` is not that close ahead
// on the same row.
int rewritableCells(CursorAt from, CursorAt to, int width);

// Appends the shortest bytes that take the cursor from `from` to `to` on a screen of
// `width` x `height` cells without writing any.
void appendCursorMove(CursorAt from, CursorAt to, int width, int height, std::string& out);

}  // namespace platform
