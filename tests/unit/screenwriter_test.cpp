// The full-screen picture: what the terminal shows after an update is the console's
// screen, and an update sends the changed cells only.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/charset/cp437.hpp"
#include "platform/pc/console.hpp"
#include "platform/presentation/terminal/palette.hpp"
#include "platform/presentation/terminal/screenwriter.hpp"
#include "platform/presentation/terminal/toosmallnotice.hpp"
#include "support/vt_screen.hpp"

using platform::CursorPlace;
using platform::ScreenWriter;
using platform::TextMemory;

namespace {

TextMemory blankScreen(std::uint8_t attr = 0x07) {
    TextMemory m{};
    for (int i = 0; i < platform::TextBytes; i += 2) {
        m[i] = ' ';
        m[i + 1] = attr;
    }
    return m;
}

// A screen like the manager's: a frame, headings and list rows in a few colours.
TextMemory listScreen(int highlighted) {
    TextMemory m = blankScreen(0x1F);
    auto text = [&](int col, int row, const std::string& s, std::uint8_t attr) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            m[platform::cellOffset(col + static_cast<int>(i), row)] = static_cast<std::uint8_t>(s[i]);
            m[platform::cellOffset(col + static_cast<int>(i), row) + 1] = attr;
        }
    };
    text(1, 1, std::string(80, ' '), 0x4F);
    text(3, 1, "Up/Down/PgUp/PgDn=Select", 0x4E);
    // A horizontal edge of the frame, its corners at both ends.
    auto edge = [](char left, char right) {
        std::string line(80, '\xC4');
        line.front() = left;
        line.back() = right;
        return line;
    };
    text(1, 2, edge('\xDA', '\xBF'), 0x1F);
    for (int row = 3; row <= 23; ++row) {
        text(1, row, "\xB3", 0x1F);
        text(80, row, "\xB3", 0x1F);
        text(79, row, "\xB1", 0x1F);
        const std::uint8_t attr = row == highlighted ? 0x4F : 0x1F;
        std::string line = "MAP";
        line += std::to_string(row);
        line += ".PUD     A generated map      Forest    64x64";
        text(2, row, line, attr);
    }
    text(1, 24, edge('\xC0', '\xD9'), 0x1F);
    text(1, 25, std::string(80, ' '), 0x4F);
    text(2, 25, "   1/  21", 0x0F);
    return m;
}

// `screen` with rows top..bottom moved up by `by` rows (down when negative); the rows
// left open keep what they held.
TextMemory shiftedRows(const TextMemory& screen, int top, int bottom, int by) {
    TextMemory moved = screen;
    for (int row = top; row <= bottom; ++row) {
        const int from = row + by;
        if (from < top || from > bottom) continue;
        std::copy_n(screen.begin() + platform::cellOffset(1, from), 2 * platform::Columns,
                    moved.begin() + platform::cellOffset(1, row));
    }
    return moved;
}

platform::Rgb rgbOf(const vt::Colour& c) {
    return {static_cast<std::uint8_t>(c.value >> 16), static_cast<std::uint8_t>(c.value >> 8),
            static_cast<std::uint8_t>(c.value)};
}

// The terminal shows `screen` at the top left, glyphs and 24-bit colours.
void expectShows(const vt::Screen& term, const TextMemory& screen) {
    ASSERT_TRUE(term.faults.empty()) << term.faults.front();
    for (int row = 1; row <= platform::Rows; ++row) {
        for (int col = 1; col <= platform::Columns; ++col) {
            const int at = platform::cellOffset(col, row);
            const vt::Cell& cell = term.at(col, row);
            ASSERT_EQ(cell.glyph, platform::cp437ToUtf8(screen[at])) << col << "," << row;
            ASSERT_EQ(cell.fg.kind, vt::Colour::Rgb) << col << "," << row;
            ASSERT_EQ(rgbOf(cell.fg), platform::VgaTextPalette[screen[at + 1] & 15]) << col << "," << row;
            ASSERT_EQ(rgbOf(cell.bg), platform::VgaTextPalette[screen[at + 1] >> 4]) << col << "," << row;
        }
    }
}

TEST(ScreenWriter, UpdatesTurnWhatIsShownIntoTheNewScreen) {
    // Random screens of every code and attribute, on terminals of 80 x 25 and larger,
    // each updated from the last.
    std::mt19937 random(4000);
    for (const auto& [width, height] : {std::pair{80, 25}, std::pair{132, 43}}) {
        ScreenWriter writer(platform::ColourDepth::TrueColour);
        vt::Screen term(width, height);
        TextMemory screen = blankScreen();
        for (int round = 0; round < 12; ++round) {
            // Every other round a band of rows moves first, as when a list scrolls.
            if (round % 2 == 1) screen = shiftedRows(screen, static_cast<int>(random() % 12) + 1,
                                                    static_cast<int>(random() % 12) + 14,
                                                    static_cast<int>(random() % 9) - 4);
            // Changes of various density: one cell, runs, whole rows, everything.
            const int changes = round == 0 ? 4000 : 1 << (round % 12);
            for (int i = 0; i < changes; ++i) screen[random() % platform::TextBytes] = static_cast<std::uint8_t>(random());
            const CursorPlace cursor{static_cast<int>(random() % 80) + 1, static_cast<int>(random() % 25) + 1, true};
            std::string out;
            writer.update(screen, cursor, out);
            term.feed(out);
            expectShows(term, screen);
            EXPECT_EQ(term.col(), cursor.col);
            EXPECT_EQ(term.row(), cursor.row);
            EXPECT_TRUE(term.cursorVisible);
        }
    }
}

// The terminal shows `screen`, where a blank's foreground (which nothing shows) may be
// any; cells right of or below the picture keep the terminal's default colours.
void expectLooksLike(const vt::Screen& term, const TextMemory& screen, int width, int height) {
    ASSERT_TRUE(term.faults.empty()) << term.faults.front();
    for (int row = 1; row <= height; ++row) {
        for (int col = 1; col <= width; ++col) {
            const vt::Cell& cell = term.at(col, row);
            if (col > platform::Columns || row > platform::Rows) {
                ASSERT_EQ(cell.bg.kind, vt::Colour{}.kind) << "outside the picture " << col << "," << row;
                continue;
            }
            const int at = platform::cellOffset(col, row);
            ASSERT_EQ(cell.glyph, platform::cp437ToUtf8(screen[at])) << col << "," << row;
            ASSERT_EQ(rgbOf(cell.bg), platform::VgaTextPalette[screen[at + 1] >> 4]) << col << "," << row;
            if (screen[at] != ' ') {
                ASSERT_EQ(rgbOf(cell.fg), platform::VgaTextPalette[screen[at + 1] & 15]) << col << "," << row;
            }
        }
    }
}

// Screens of the kinds whole-screen changes bring: a question on black, a viewer's
// lines on blue, the list; and random blanks and text between them.
TEST(ScreenWriter, ErasesWhereShorterShowTheSameCellsForFewerBytes) {
    const platform::TerminalErases erases{true, true, "\x1b[H\x1b[2J"};
    auto question = [] {
        TextMemory m = blankScreen(0x07);
        const std::string text = "Print the PUD directory listing? (Y/[N])";
        for (std::size_t i = 0; i < text.size(); ++i) m[platform::cellOffset(1 + static_cast<int>(i), 1)] = static_cast<std::uint8_t>(text[i]);
        return m;
    };
    auto viewer = [] {
        TextMemory m = blankScreen(0x1F);
        for (int row = 3; row <= 20; row += 2)
            for (int col = 5; col < 5 + row; ++col) m[platform::cellOffset(col, row)] = static_cast<std::uint8_t>('a' + col % 26);
        return m;
    };
    std::mt19937 random(22);
    auto patchy = [&] {
        TextMemory m = blankScreen(static_cast<std::uint8_t>(random()));
        for (int run = 0; run < 60; ++run) {
            const int at = static_cast<int>(random() % (platform::TextBytes / 2));
            const int length = static_cast<int>(random() % 30);
            const auto ch = static_cast<std::uint8_t>(random() % 3 == 0 ? ' ' : random());
            const auto attr = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : m[1]);
            for (int k = at; k < std::min(at + length, platform::TextBytes / 2); ++k) {
                m[2 * k] = ch;
                m[2 * k + 1] = attr;
            }
        }
        return m;
    };
    for (const auto& [width, height] : {std::pair{80, 25}, std::pair{132, 43}}) {
        ScreenWriter plain(platform::ColourDepth::TrueColour);
        ScreenWriter erasing(platform::ColourDepth::TrueColour, erases);
        erasing.setFillsTerminal(width == 80 && height == 25);
        vt::Screen plainTerm(width, height), term(width, height);
        std::size_t plainTotal = 0, total = 0;
        for (int round = 0; round < 24; ++round) {
            const TextMemory screen = round % 4 == 0 ? question() : round % 4 == 1 ? listScreen(3 + round % 20)
                                    : round % 4 == 2 ? viewer() : patchy();
            const CursorPlace cursor{static_cast<int>(random() % 80) + 1, static_cast<int>(random() % 25) + 1, round % 3 != 0};
            std::string plainOut, out;
            plain.update(screen, cursor, plainOut);
            erasing.update(screen, cursor, out);
            plainTerm.feed(plainOut);
            term.feed(out);
            expectLooksLike(term, screen, width, height);
            if (cursor.visible) {
                EXPECT_EQ(term.col(), cursor.col);
                EXPECT_EQ(term.row(), cursor.row);
            }
            EXPECT_EQ(term.cursorVisible, cursor.visible);
            EXPECT_LE(out.size(), plainOut.size()) << "round " << round << ", " << width << " columns";
            plainTotal += plainOut.size();
            total += out.size();
        }
        // Clears and erases to the end of a row only where the picture fills the terminal.
        EXPECT_LT(width == 80 ? total * 2 : total, plainTotal) << width << " columns: erases pay on these screens";
    }
}

TEST(ScreenWriter, RowsOfAlternatingColoursAreDrawnOneColourAtATimeWhereThatIsShorter) {
    // A help bar: keys in yellow, what they do in white, on red; drawn in order it
    // changes colour twenty times, which in 24-bit colour costs 19 bytes each.
    TextMemory bar = blankScreen(0x1F);
    int col = 1;
    auto text = [&](const std::string& s, std::uint8_t attr) {
        for (const char c : s) {
            bar[platform::cellOffset(col, 25)] = static_cast<std::uint8_t>(c);
            bar[platform::cellOffset(col++, 25) + 1] = attr;
        }
    };
    for (int key = 0; key < 10; ++key) {
        text(std::string(1, static_cast<char>('A' + key)), 0x4E);
        text("=Do " + std::to_string(key) + " ", 0x4F);
    }
    ScreenWriter writer(platform::ColourDepth::TrueColour);
    vt::Screen term(80, 25);
    std::string out;
    writer.update(blankScreen(0x1F), {1, 1, false}, out);
    term.feed(out);
    out.clear();
    writer.update(bar, {1, 1, false}, out);
    term.feed(out);
    expectShows(term, bar);
    std::size_t codes = 0;
    for (std::size_t at = out.find("38;2;"); at != std::string::npos; at = out.find("38;2;", at + 1)) ++codes;
    EXPECT_LE(codes, 2u) << "one foreground code for each colour";
    // The next update starts from what this one left: nothing to send.
    out.clear();
    writer.update(bar, {1, 1, false}, out);
    EXPECT_EQ(out, "");
}

TEST(ScreenWriter, OnlyChangedCellsAreSent) {
    ScreenWriter writer(platform::ColourDepth::TrueColour);
    vt::Screen term(80, 25);
    TextMemory screen = listScreen(3);
    std::string full;
    writer.update(screen, {79, 3, true}, full);
    term.feed(full);
    EXPECT_EQ(term.glyphsWritten, 2000);

    // Nothing changed: nothing to send, not even a cursor movement.
    std::string none;
    writer.update(screen, {79, 3, true}, none);
    EXPECT_EQ(none, "");

    // Cells far apart: each is written once, and nothing between them.
    const int changed[][2] = {{5, 4}, {12, 4}, {40, 4}, {80, 4}, {1, 10}, {60, 17}, {80, 25}};
    for (const auto& cell : changed) screen[platform::cellOffset(cell[0], cell[1])] = 'Z';
    std::string some;
    term.glyphsWritten = 0;
    writer.update(screen, {79, 3, true}, some);
    term.feed(some);
    EXPECT_EQ(term.glyphsWritten, 7);
    expectShows(term, screen);

    // The cursor moved, nothing else: only the movement.
    std::string moved;
    writer.update(screen, {79, 9, true}, moved);
    EXPECT_EQ(moved, "\x1b[9;79H");
}

TEST(ScreenWriter, MovingTheHighlightCostsFarLessThanARedraw) {
    ScreenWriter writer(platform::ColourDepth::TrueColour);
    std::string full;
    writer.update(listScreen(3), {79, 3, true}, full);
    std::string step;
    writer.update(listScreen(4), {79, 4, true}, step);  // rows 3 and 4 change colour
    EXPECT_LT(step.size() * 10, full.size()) << step.size() << " bytes against " << full.size();

    ScreenWriter again(platform::ColourDepth::TrueColour);
    TextMemory screen = listScreen(3);
    std::string first;
    again.update(screen, {1, 1, true}, first);
    screen[platform::cellOffset(30, 12)] = '#';  // one cell of one row
    std::string one;
    again.update(screen, {1, 1, true}, one);
    EXPECT_LT(one.size(), 40u) << testing::PrintToString(one);
}

// The manager's list after `top` and `selected` change: rows 3..23 show entries
// top..top+20, the selected one highlighted, the thumb in column 79.
TextMemory listAt(int top, int selected, int count = 200) {
    TextMemory m = listScreen(0);
    for (int row = 3; row <= 23; ++row) {
        const int entry = top + row - 3;
        // Names and descriptions as varied as a real folder's.
        std::mt19937 words(static_cast<unsigned>(entry));
        std::string text;
        for (int i = 0; i < 8; ++i) text += static_cast<char>('A' + words() % 26);
        text += ".PUD";
        text.resize(13, ' ');
        for (int i = 0; i < 20 + static_cast<int>(words() % 11); ++i) text += static_cast<char>('a' + words() % 26);
        text.resize(44, ' ');
        text += entry % 3 ? "Forest    64x64" : "Winter    128x128";
        text.resize(75, ' ');
        text += entry % 2 ? "DI" : "  ";
        for (int i = 0; i < 77; ++i) {
            m[platform::cellOffset(2 + i, row)] = static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]);
            m[platform::cellOffset(2 + i, row) + 1] = entry == selected ? 0x4F : 0x1F;
        }
    }
    const int thumb = selected * 20 / count + 3;
    m[platform::cellOffset(79, thumb)] = 0xDB;
    const std::string counter = std::to_string(selected) + "/" + std::to_string(count);
    for (std::size_t i = 0; i < counter.size(); ++i)
        m[platform::cellOffset(2 + static_cast<int>(i), 25)] = static_cast<std::uint8_t>(counter[i]);
    return m;
}

// Whether `bytes` hold a delete line sequence (ESC [ n M).
bool deletesLines(const std::string& bytes) {
    for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
        if (end < bytes.size() && bytes[end] == 'M') return true;
    }
    return false;
}

TEST(ScreenWriter, ScrolledRowsAreMovedOnTheTerminal) {
    // Each case: what the terminal shows, then the new screen. Whatever the writer
    // sends must turn the one exactly into the other, and where rows moved as a band
    // it moves them (delete/insert line) at a fraction of the cost of drawing them.
    struct Case {
        const char* what;
        TextMemory before, after;
        bool moves;
    };
    const TextMemory full = listScreen(3);
    const Case cases[] = {
        {"Down on the last row", listAt(1, 21), listAt(2, 22), true},
        {"PgDn after Down", listAt(1, 2), listAt(2, 22), true},
        {"Up on the first row", listAt(40, 40), listAt(39, 39), true},
        {"three rows at once", listAt(10, 30), listAt(13, 33), true},
        {"the whole screen up", full, shiftedRows(full, 1, 25, 2), true},
        {"the whole screen down", full, shiftedRows(full, 1, 25, -1), true},
        {"a page: no row stays", listAt(1, 21), listAt(22, 42), false},
        {"highlight moves, nothing scrolls", listAt(5, 6), listAt(5, 7), false},
    };
    for (const auto depth : {platform::ColourDepth::TrueColour, platform::ColourDepth::Indexed256}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // A taller terminal than the screen: what lies below row 25 must stay.
            vt::Screen term(80, 30);
            ScreenWriter writer(depth);
            std::string first;
            writer.update(c.before, {79, 3, true}, first);
            term.feed(first + "\x1b[28Hbelow the picture");
            std::string step;
            writer.update(c.after, {79, 12, true}, step);
            term.feed(step);

            // The same cells as a fresh terminal drawn from nothing.
            vt::Screen fresh(80, 30);
            ScreenWriter freshWriter(depth);
            std::string whole;
            freshWriter.update(c.after, {79, 12, true}, whole);
            fresh.feed(whole);
            ASSERT_TRUE(term.faults.empty()) << term.faults.front();
            for (int row = 1; row <= platform::Rows; ++row) {
                for (int col = 1; col <= platform::Columns; ++col) {
                    const vt::Cell &got = term.at(col, row), &want = fresh.at(col, row);
                    ASSERT_EQ(got.glyph, want.glyph) << col << "," << row;
                    ASSERT_EQ(got.fg, want.fg) << col << "," << row;
                    ASSERT_EQ(got.bg, want.bg) << col << "," << row;
                }
            }
            EXPECT_EQ(term.rowText(28, 1, 17), "below the picture");
            EXPECT_EQ(term.col(), 79);
            EXPECT_EQ(term.row(), 12);
            EXPECT_TRUE(term.cursorVisible);

            EXPECT_EQ(deletesLines(step), c.moves) << testing::PrintToString(step);
        }
    }
}

TEST(ScreenWriter, GlyphDataNeverHoldsControlBytes) {
    // All 256 codes, the control codes among them, show as single glyphs; apart from
    // escape sequences and CR LF no byte below 32 goes to the terminal.
    TextMemory screen = blankScreen();
    for (int i = 0; i < 256; ++i) screen[2 * i] = static_cast<std::uint8_t>(i);
    for (const auto depth : {platform::ColourDepth::TrueColour, platform::ColourDepth::Indexed256,
                             platform::ColourDepth::Basic16}) {
        ScreenWriter writer(depth);
        std::string out;
        writer.update(screen, {1, 1, true}, out);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const auto b = static_cast<unsigned char>(out[i]);
            if (b == 0x1B) {
                ASSERT_EQ(out[i + 1], '[');
                i += 2;
                while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E)) {
                    ASSERT_GE(static_cast<unsigned char>(out[i]), 0x20) << "control byte in a sequence";
                    ++i;
                }
                continue;
            }
            if (b == '\r' || b == '\n') continue;
            ASSERT_GE(b, 0x20) << "byte " << int(b) << " at " << i;
            ASSERT_NE(b, 0x7F);
        }
        vt::Screen term(80, 25);
        term.feed(out);
        ASSERT_TRUE(term.faults.empty()) << term.faults.front();
        for (int i = 0; i < 256; ++i) {
            const int col = i % 80 + 1, row = i / 80 + 1;
            EXPECT_EQ(term.at(col, row).glyph, platform::cp437ToUtf8(static_cast<std::uint8_t>(i))) << i;
        }
        EXPECT_EQ(term.at(17, 4).glyph, " ");  // past the 256 codes: still the blank screen
    }
}

TEST(ScreenWriter, ColoursInEachDepth) {
    TextMemory screen = blankScreen(0x1F);
    screen[platform::cellOffset(1, 1) + 1] = 0x4E;  // yellow on red
    screen[platform::cellOffset(2, 1) + 1] = 0xC0;  // black on bright red: blink is off
    {
        ScreenWriter writer(platform::ColourDepth::Basic16);
        std::string out;
        writer.update(screen, {1, 1, true}, out);
        vt::Screen term(80, 25);
        term.feed(out);
        EXPECT_EQ(term.at(1, 1).fg, (vt::Colour{vt::Colour::Ansi, 11}));
        EXPECT_EQ(term.at(1, 1).bg, (vt::Colour{vt::Colour::Ansi, 1}));
        EXPECT_EQ(term.at(2, 1).fg, (vt::Colour{vt::Colour::Ansi, 0}));
        EXPECT_EQ(term.at(2, 1).bg, (vt::Colour{vt::Colour::Ansi, 9}));
        EXPECT_EQ(term.at(3, 1).fg, (vt::Colour{vt::Colour::Ansi, 15}));
        EXPECT_EQ(term.at(3, 1).bg, (vt::Colour{vt::Colour::Ansi, 4}));
    }
    {
        // A 256-colour terminal gets the 16-colour codes: "44", not "48;5;19".
        ScreenWriter writer(platform::ColourDepth::Indexed256);
        std::string out;
        writer.update(screen, {1, 1, true}, out);
        vt::Screen term(80, 25);
        term.feed(out);
        EXPECT_EQ(term.at(1, 1).bg, (vt::Colour{vt::Colour::Ansi, 1}));
        EXPECT_EQ(term.at(2, 1).bg, (vt::Colour{vt::Colour::Ansi, 9}));
        EXPECT_EQ(term.at(80, 25).fg, (vt::Colour{vt::Colour::Ansi, 15}));
        EXPECT_EQ(out.find(";5;"), std::string::npos);
    }
}

TEST(ScreenWriter, InvalidateDrawsEverythingAgainAndHiddenCursorStaysHidden) {
    ScreenWriter writer(platform::ColourDepth::TrueColour);
    const TextMemory screen = listScreen(5);
    std::string out;
    writer.update(screen, {1, 1, false}, out);
    vt::Screen term(80, 25);
    term.feed(out);
    EXPECT_FALSE(term.cursorVisible);

    writer.invalidate();
    vt::Screen fresh(80, 25);  // e.g. the terminal was cleared on a resize
    std::string again;
    writer.update(screen, {1, 1, false}, again);
    fresh.feed(again);
    expectShows(fresh, screen);
    EXPECT_FALSE(fresh.cursorVisible);
}

TEST(ScreenWriter, TheCursorIsHiddenWhileALargeUpdateIsDrawn) {
    // A whole screen takes the terminal several reads: the cursor must not be seen
    // running over it. A few changed cells arrive at once and need no hiding.
    ScreenWriter writer(platform::ColourDepth::TrueColour);
    std::string first;
    writer.update(listScreen(3), {79, 3, true}, first);
    writer.invalidate();
    std::string redraw;
    writer.update(listScreen(3), {79, 3, true}, redraw);
    EXPECT_TRUE(redraw.starts_with("\x1b[?25l"));
    EXPECT_TRUE(redraw.ends_with("\x1b[?25h"));

    std::string step;
    writer.update(listScreen(4), {79, 4, true}, step);
    EXPECT_EQ(step.find("\x1b[?25"), std::string::npos) << testing::PrintToString(step);
    vt::Screen term(80, 25);
    term.feed(first + step);
    expectShows(term, listScreen(4));
    EXPECT_TRUE(term.cursorVisible);
}

// The notice's rows read back on a terminal of its size, each trimmed, the empty ones
// left out.
std::vector<std::string> noticeRows(int width, int height) {
    vt::Screen term(width, height);
    term.feed(platform::tooSmallNotice(width, height));
    EXPECT_TRUE(term.faults.empty()) << term.faults.front();
    EXPECT_FALSE(term.cursorVisible);
    std::vector<std::string> shown;
    for (int row = 1; row <= height; ++row) {
        std::string line = term.rowText(row);
        line.erase(0, line.find_first_not_of(' '));
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) shown.push_back(line);
    }
    return shown;
}

std::string joined(const std::vector<std::string>& rows) {
    std::string words;
    for (const std::string& row : rows) words += (words.empty() ? "" : " ") + row;
    return words;
}

TEST(ScreenWriter, TooSmallNoticeIsWrappedByWordsAndKeepsEachSizeOnOneRow) {
    // Read back row by row, the rows give the message in full (nothing ran over the
    // right edge, where the terminal would wrap it on its own), and neither size is
    // broken over two rows, at any width from 20 columns.
    for (int width = 20; width < 80; ++width) {
        for (const int height : {3, 4, 25}) {
            SCOPED_TRACE(testing::Message() << width << " x " << height);
            const auto rows = noticeRows(width, height);
            const std::string size = std::to_string(width) + " x " + std::to_string(height);
            const std::string full = "Quorlan needs a terminal of at least 80 x 25; this one is " + size + ".";
            if (height >= 4) EXPECT_EQ(joined(rows), full);
            else {
                const std::string shorter = "Quorlan needs 80 x 25; this is " + size + ".";
                EXPECT_TRUE(joined(rows) == full || joined(rows) == shorter) << joined(rows);
            }
            for (const std::string& whole : {std::string("80 x 25"), size})
                EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                        [&](const std::string& row) { return row.find(whole) != std::string::npos; }))
                    << whole << " is split: " << testing::PrintToString(rows);
        }
    }
}

TEST(ScreenWriter, TooSmallNoticeOnTheSmallestWindowsSaysWhatFits) {
    const struct {
        int width, height;
        std::vector<std::string> rows;
    } cases[] = {
        {30, 2, {"Quorlan needs 80 x 25; this is", "30 x 2."}},
        {19, 25, {"Quorlan needs a", "terminal of at", "least 80 x 25; this", "one is 19 x 25."}},
        {12, 3, {"Needs", "80 x 25"}},
        {7, 2, {"Needs", "80 x 25"}},
        {5, 4, {"Needs", "80 x", "25"}},
        {3, 2, {"Nee", "ds"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(noticeRows(c.width, c.height), c.rows);
    }
}

}  // namespace
