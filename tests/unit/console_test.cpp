// The console model: the PC's text output rules, cursor and screen operations.
#include <gtest/gtest.h>

#include <string>

#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/pc/runtime.hpp"

using platform::Console;

namespace {

std::string rowText(const Console& con, int row) {
    std::string text;
    for (int col = 1; col <= platform::Columns; ++col) text += static_cast<char>(con.charAt(col, row));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(Console, ControlBytesActAndEveryOtherByteIsShown) {
    const struct {
        std::string bytes;
        std::string row1;
        std::string row2;
        int col;
        int row;
    } cases[] = {
        {"abc", "abc", "", 4, 1},
        {"abc\rX", "Xbc", "", 2, 1},              // 13: column 1
        {"abc\nX", "abc", "   X", 5, 2},          // 10: one row down, same column
        {"abc\bX", "abX", "", 4, 1},              // 8: one column back
        {"\b\bX", "X", "", 2, 1},                 // not past column 1
        {"a\x07" "b", "ab", "", 3, 1},            // 7: a beep, nothing shown
        {std::string("a\0b\x1b", 4), std::string("a\0b\x1b", 4), "", 5, 1},  // zero and Esc are glyphs
        {std::string(80, 'x') + "y", std::string(80, 'x'), "y", 2, 2},     // wrap at column 80
    };
    for (const auto& c : cases) {
        Console con;
        con.write(c.bytes);
        EXPECT_EQ(rowText(con, 1), c.row1) << c.bytes;
        EXPECT_EQ(rowText(con, 2), c.row2) << c.bytes;
        EXPECT_EQ(con.whereX(), c.col) << c.bytes;
        EXPECT_EQ(con.whereY(), c.row) << c.bytes;
    }
}

TEST(Console, OutputBelowTheLastRowScrollsInTheCurrentAttribute) {
    Console con;
    for (int i = 1; i <= 25; ++i) con.writeLine("line " + std::to_string(i));
    EXPECT_EQ(rowText(con, 1), "line 2");
    EXPECT_EQ(rowText(con, 24), "line 25");
    EXPECT_EQ(con.whereY(), 25);

    Console wrapped;
    wrapped.gotoXY(80, 25);
    wrapped.setTextAttr(0x1F);
    wrapped.write("ab");
    EXPECT_EQ(rowText(wrapped, 24), std::string(79, ' ') + "a");
    EXPECT_EQ(rowText(wrapped, 25), "b");
    EXPECT_EQ(wrapped.attrAt(5, 25), 0x1F);
}

TEST(Console, CellsAttributesAndScreenOperations) {
    Console con;
    con.setTextAttr(0x4F);
    con.gotoXY(10, 3);
    con.write("Hi");
    EXPECT_EQ(con.memory()[platform::cellOffset(10, 3)], 'H');
    EXPECT_EQ(con.memory()[platform::cellOffset(10, 3) + 1], 0x4F);
    EXPECT_EQ(platform::cellOffset(80, 25), 3998);

    con.gotoXY(0, 5);   // outside: ignored
    con.gotoXY(81, 5);
    EXPECT_EQ(con.whereX(), 12);
    EXPECT_EQ(con.whereY(), 3);

    con.gotoXY(11, 3);
    con.setTextAttr(0x1F);
    con.clearToEndOfLine();
    EXPECT_EQ(rowText(con, 3), std::string(9, ' ') + "H");
    EXPECT_EQ(con.attrAt(80, 3), 0x1F);
    EXPECT_EQ(con.whereX(), 11);

    con.textColor(14);
    con.textBackground(4);
    EXPECT_EQ(con.textAttr(), 0x4E);

    con.setVideoMode(platform::TextMode);
    EXPECT_EQ(con.textAttr(), con.normalAttr());
    EXPECT_EQ(con.whereX(), 1);
    EXPECT_EQ(rowText(con, 3), "");
    EXPECT_EQ(con.attrAt(40, 12), 0x07);
}

TEST(Console, WriteIntRightAlignsInAField) {
    Console con;
    con.writeInt(1, 4);
    con.write("/");
    con.writeInt(1000, 4);
    con.write("|");
    con.writeInt(-12);
    con.write("|");
    con.writeInt(12345, 2);
    EXPECT_EQ(rowText(con, 1), "   1/1000|-12|12345");
}

TEST(Console, CtrlBreakActsAtTheNextOutput) {
    platform::console().reset();
    platform::console().setOutputCheck(platform::checkBreak);  // as a program run sets it
    platform::keyboard().push('x');
    platform::requestBreak();
    try {
        platform::console().write("never shown");
        FAIL() << "the output should have ended the program";
    } catch (const platform::ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 255);
    }
    EXPECT_EQ(rowText(platform::console(), 1), "^C");
    EXPECT_EQ(platform::console().whereY(), 2);
    EXPECT_FALSE(platform::keyboard().hasKey()) << "waiting keys are dropped";
    EXPECT_FALSE(platform::breakRequested());
}

}  // namespace
