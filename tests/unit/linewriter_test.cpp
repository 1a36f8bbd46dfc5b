// Line mode: the console's text written into a terminal at its cursor. The terminal
// must end up showing what the console model shows, whatever is already on it.
#include <gtest/gtest.h>

#include <string>

#include "platform/charset/cp437.hpp"
#include "platform/pc/console.hpp"
#include "platform/presentation/terminal/linewriter.hpp"
#include "platform/presentation/terminal/plainlinewriter.hpp"
#include "support/vt_screen.hpp"

using platform::Console;

namespace {

std::string modelRow(const Console& con, int row) {
    std::string text;
    for (int col = 1; col <= platform::Columns; ++col) text += platform::cp437ToUtf8(con.charAt(col, row));
    return text;
}

// A fresh console whose stream goes into a terminal of the given size, its cursor
// starting on a given row.
struct LineRun {
    Console con;
    std::string out;
    platform::LineWriter writer{out};
    vt::Screen term;
    LineRun(int width, int height, int startRow) : term(width, height, 1, startRow) { con.setStream(&writer); }
};

TEST(LineWriter, TerminalShowsWhatTheConsoleShows) {
    const struct {
        const char* name;
        void (*script)(Console&);
    } cases[] = {
        {"lines", [](Console& c) { c.writeLine("Quorlan"); c.writeLine("Loading Pud info.."); }},
        {"carriage return overwrites", [](Console& c) { c.write("ABCDEF\rxy"); }},
        {"line feed keeps the column", [](Console& c) { c.write("abc\ndef\r\n"); }},
        {"backspace, not past column 1", [](Console& c) { c.write("abc\b\bX\r\b\bY"); }},
        {"erase echo", [](Console& c) { c.write(":C:\\ED\b \b\b \bX"); }},
        {"wrap at column 80", [](Console& c) { c.write(std::string(80, 'a') + "bc" + std::string(85, 'd')); }},
        {"exactly 80 then a line end", [](Console& c) { c.write(std::string(80, 'e')); c.writeLine(); c.write("f"); }},
        {"control bytes as glyphs", [](Console& c) { c.write(std::string("\0\x1b[2J\x01\x7f\x9b\xff", 9)); }},
        {"cursor placed around", [](Console& c) {
             c.write("one\r\ntwo\r\nthree");
             c.gotoXY(10, 1);
             c.write("X");
             c.gotoXY(2, 3);
             c.write("Y");
             c.gotoXY(70, 2);
             c.write("Z");
             c.gotoXY(1, 5);
             c.write("five");
         }},
        {"clear to end of line", [](Console& c) {
             c.write("progress MAP00001.PUD");
             c.gotoXY(10, c.whereY());
             c.clearToEndOfLine();
             c.write("MAP2.PUD");
         }},
    };
    // Output processing is off while the program has the terminal, and left on for a
    // program in the background that never reads a key: the same bytes serve both.
    for (const auto& c : cases) {
        for (const int width : {80, 120}) {
            for (const bool newlineReturns : {false, true}) {
                LineRun run(width, 30, 1);
                run.term.newlineReturns = newlineReturns;
                c.script(run.con);
                run.term.feed(run.out);
                const std::string what = std::string(c.name) + ", width " + std::to_string(width) +
                                         (newlineReturns ? ", output processing on" : "");
                ASSERT_TRUE(run.term.faults.empty()) << what << ": " << run.term.faults.front();
                for (int row = 1; row <= platform::Rows; ++row) {
                    EXPECT_EQ(run.term.rowText(row, 1, 80), modelRow(run.con, row)) << what << ", row " << row;
                }
                EXPECT_EQ(run.term.col(), run.con.whereX()) << what;
                EXPECT_EQ(run.term.row(), run.con.whereY()) << what;
            }
        }
    }
}

// A terminal that cannot place its cursor gets glyphs, CR and LF only, and still shows
// what the console shows on every row the text goes down through.
TEST(PlainLineWriter, TerminalShowsWhatTheConsoleShowsWithoutCursorControls) {
    const struct {
        const char* name;
        void (*script)(Console&);
    } cases[] = {
        {"lines", [](Console& c) { c.writeLine("Brindex"); c.writeLine(" Listing of /home/ann/maps"); }},
        {"carriage return overwrites", [](Console& c) { c.write("ABCDEF\rxy"); }},
        {"line feed keeps the column", [](Console& c) { c.write("abc\ndef\r\n"); }},
        {"backspace, not past column 1", [](Console& c) { c.write("abc\b\bX\r\b\bY"); }},
        {"erase echo", [](Console& c) { c.write(":C:\\ED\b \b\b \bX"); }},
        {"wrap at column 80", [](Console& c) { c.write(std::string(80, 'a') + "bc" + std::string(85, 'd')); }},
        {"control bytes as glyphs", [](Console& c) { c.write(std::string("\0\x1b[2J\x01\x7f\x9b\xff", 9)); }},
        {"progress names replaced", [](Console& c) {
             c.write("MAP00001.PUD");
             c.gotoXY(1, c.whereY());
             c.clearToEndOfLine();
             c.write("M2.PUD");
             c.gotoXY(4, c.whereY());
             c.clearToEndOfLine();
             c.write("3");
         }},
        {"a page prompt cleared", [](Console& c) {
             c.writeLine("line");
             c.write("More:");
             c.gotoXY(1, c.whereY());
             c.clearToEndOfLine();
             c.writeLine("next");
         }},
    };
    for (const auto& c : cases) {
        for (const bool newlineReturns : {false, true}) {
            Console con;
            std::string out;
            platform::PlainLineWriter writer{out};
            con.setStream(&writer);
            vt::Screen term(80, 30, 1, 1);
            term.newlineReturns = newlineReturns;
            c.script(con);
            term.feed(out);
            ASSERT_TRUE(term.faults.empty()) << c.name << ": " << term.faults.front();
            for (int row = 1; row <= platform::Rows; ++row) {
                EXPECT_EQ(term.rowText(row, 1, 80), modelRow(con, row)) << c.name << ", row " << row;
            }
            EXPECT_EQ(term.col(), con.whereX()) << c.name;
            EXPECT_EQ(term.row(), con.whereY()) << c.name;
            for (const char b : out) {
                const auto byte = static_cast<unsigned char>(b);
                EXPECT_TRUE(byte >= 32 || byte == '\r' || byte == '\n') << c.name << ": byte " << int(byte);
            }
        }
    }
}

TEST(LineWriter, TerminalScrollsAsTheConsoleDoesAndKeepsWhatWasThere) {
    // The program starts on the last row of a terminal full of the user's text.
    LineRun run(80, 10, 10);
    run.term.feed("\x1b[1;1Hshell history\x1b[10;1H");
    for (int i = 1; i <= 12; ++i) run.con.writeLine("line " + std::to_string(i));
    run.con.write("end");
    run.term.feed(run.out);
    ASSERT_TRUE(run.term.faults.empty()) << run.term.faults.front();
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(run.term.rowText(1 + i, 1, 80), modelRow(run.con, run.con.whereY() - 9 + i)) << i;
    }
    EXPECT_EQ(run.term.rowText(10).substr(0, 3), "end");

    // Text written further down than the terminal's last row scrolls it up too.
    LineRun down(80, 5, 5);
    down.con.write("a");
    down.con.gotoXY(1, 4);
    down.con.write("b");
    down.term.feed(down.out);
    EXPECT_EQ(down.term.rowText(2, 1, 1), "a");
    EXPECT_EQ(down.term.rowText(5, 1, 1), "b");
}

TEST(LineWriter, BellAndClearScreen) {
    LineRun run(80, 25, 7);
    run.con.write("ding\a");
    run.con.clearScreen();
    run.con.write("top");
    run.term.feed(run.out);
    EXPECT_EQ(run.term.bells, 1);
    EXPECT_EQ(run.term.rowText(1, 1, 3), "top");
    EXPECT_EQ(run.term.rowText(7, 1, 4), "    ");
    // Nothing but the bell, CR, LF and BS among the bytes below 32 that are not escapes.
    for (std::size_t i = 0; i < run.out.size(); ++i) {
        const auto b = static_cast<unsigned char>(run.out[i]);
        if (b < 32) {
            EXPECT_TRUE(b == 7 || b == 8 || b == 10 || b == 13 || b == 27) << int(b);
        }
    }
}

}  // namespace
