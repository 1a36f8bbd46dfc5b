// The cursor's way between two cells: the fewest bytes, and never a byte that would
// scroll the screen or depend on a place the terminal's cursor is not known to have.
#include <gtest/gtest.h>

#include <string>

#include "platform/presentation/terminal/cursormove.hpp"

using platform::appendCursorMove;
using platform::CursorAt;
using platform::rewritableCells;

namespace {

constexpr int Width = 80;
constexpr int Height = 25;

TEST(CursorMove, TakesTheShortestWayThatIsSafeFromWhereTheCursorIs) {
    struct Case {
        const char* what;
        CursorAt from, to;
        const char* bytes;
    };
    const Case cases[] = {
        {"already there", {5, 3}, {5, 3}, ""},
        {"one to the right", {5, 3}, {6, 3}, "\x1b[C"},
        {"several to the right", {5, 3}, {40, 3}, "\x1b[35C"},
        {"to the left: addressed", {40, 3}, {5, 3}, "\x1b[3;5H"},
        {"start of the next row", {17, 3}, {1, 4}, "\r\n"},
        {"start of the next row from a pending wrap", {81, 3}, {1, 4}, "\r\n"},
        {"back on the row from a pending wrap: addressed", {81, 3}, {80, 3}, "\x1b[3;80H"},
        {"next row but not its start", {17, 3}, {2, 4}, "\x1b[4;2H"},
        {"below the last row would scroll", {1, 25}, {1, 26}, "\x1b[26H"},
        {"home", {9, 9}, {1, 1}, "\x1b[H"},
        {"first row, a later column", {9, 9}, {7, 1}, "\x1b[1;7H"},
        {"first column, a later row", {9, 9}, {1, 7}, "\x1b[7H"},
        {"from an unknown place", {0, 0}, {1, 1}, "\x1b[H"},
        {"from an unknown place to a row's start", {0, 0}, {1, 2}, "\x1b[2H"},
        {"from an unknown column on the row", {0, 3}, {5, 3}, "\x1b[3;5H"},
    };
    for (const Case& c : cases) {
        std::string out;
        appendCursorMove(c.from, c.to, Width, Height, out);
        EXPECT_EQ(out, c.bytes) << c.what;
    }
}

TEST(CursorMove, OnlyCellsCloseAheadOnTheSameRowAreWorthWritingAgain) {
    struct Case {
        const char* what;
        CursorAt from, to;
        int cells;
    };
    const Case cases[] = {
        {"one ahead", {5, 3}, {6, 3}, 1},
        {"three ahead", {5, 3}, {8, 3}, 3},
        {"four ahead: moved over", {5, 3}, {9, 3}, 0},
        {"behind", {5, 3}, {4, 3}, 0},
        {"on another row", {5, 3}, {6, 4}, 0},
        {"from a pending wrap", {81, 3}, {82, 3}, 0},
        {"from an unknown place", {0, 3}, {2, 3}, 0},
        {"at the last column of a narrower screen", {40, 3}, {41, 3}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(rewritableCells(c.from, c.to, Width), c.cells) << c.what;
    EXPECT_EQ(rewritableCells({41, 3}, {42, 3}, 40), 0) << "a pending wrap on a 40-column screen";
}

}  // namespace
