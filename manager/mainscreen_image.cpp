#include "mainscreen_image.hpp"

#include <span>
#include <string_view>

namespace {

// Cells `first`..`last` of a row hold `chars`: either exactly one character per cell,
// or a single character repeated over them all.
struct Run {
    int first;
    int last;
    std::string_view chars;
    std::uint8_t attr;
};

struct RowRuns {
    int firstRow;
    int lastRow;
    std::span<const Run> runs;
};

constexpr char CornerTopLeft = '\xDA';
constexpr char CornerTopRight = '\xBF';
constexpr char CornerBottomLeft = '\xC0';
constexpr char CornerBottomRight = '\xD9';
constexpr char HorizontalLine = '\xC4';
constexpr char VerticalLine = '\xB3';

constexpr std::string_view Line{&HorizontalLine, 1};
constexpr std::string_view Vertical{&VerticalLine, 1};

constexpr Run UpperHelpBar[] = {
    {1, 1, " ", KeyNameAttr},
    {2, 2, " ", HelpTextAttr},
    {3, 4, "Up", KeyNameAttr},
    {5, 5, "/", HelpTextAttr},
    {6, 9, "Down", KeyNameAttr},
    {10, 10, "/", HelpTextAttr},
    {11, 14, "PgUp", KeyNameAttr},
    {15, 15, "/", HelpTextAttr},
    {16, 19, "PgDn", KeyNameAttr},
    {20, 28, "=Select  ", HelpTextAttr},
    {29, 31, "Del", KeyNameAttr},
    {32, 39, "=Erase  ", HelpTextAttr},
    {40, 40, "E", KeyNameAttr},
    {41, 47, "=Edit  ", HelpTextAttr},
    {48, 48, "P", KeyNameAttr},
    {49, 61, "=Print List  ", HelpTextAttr},
    {62, 62, "G", KeyNameAttr},
    {63, 80, "=Graphical Mode   ", HelpTextAttr},
};

constexpr Run FrameTop[] = {
    {1, 1, {&CornerTopLeft, 1}, FrameAttr},
    {2, 2, Line, FrameAttr},
    {3, 10, "Filename", FrameAttr},
    {11, 15, Line, FrameAttr},
    {16, 26, "Description", FrameAttr},
    {27, 45, Line, FrameAttr},
    {46, 52, "Terrain", FrameAttr},
    {53, 55, Line, FrameAttr},
    {56, 59, "Size", FrameAttr},
    {60, 76, Line, FrameAttr},
    {77, 78, "DI", FrameAttr},
    {79, 79, Line, FrameAttr},
    {80, 80, {&CornerTopRight, 1}, FrameAttr},
};

constexpr Run ListArea[] = {
    {1, 1, Vertical, FrameAttr},
    {2, 78, " ", FrameAttr},
    {79, 79, {&HalfToneBlock, 1}, FrameAttr},
    {80, 80, Vertical, FrameAttr},
};

constexpr Run FrameBottom[] = {
    {1, 1, {&CornerBottomLeft, 1}, FrameAttr},
    {2, 79, Line, FrameAttr},
    {80, 80, {&CornerBottomRight, 1}, FrameAttr},
};

constexpr Run LowerHelpBar[] = {
    {1, 1, " ", HelpTextAttr},
    {2, 10, "xxxx/xxxx", PlaceholderAttr},
    {11, 11, " ", HelpTextAttr},
    {12, 16, "Enter", KeyNameAttr},
    {17, 17, "/", HelpTextAttr},
    {18, 18, "D", KeyNameAttr},
    {19, 19, "/", HelpTextAttr},
    {20, 28, "Backspace", KeyNameAttr},
    {29, 58, "=View/Edit/Erase Description  ", HelpTextAttr},
    {59, 59, "R", KeyNameAttr},
    {60, 68, "=Reload  ", HelpTextAttr},
    {69, 71, "ESC", KeyNameAttr},
    {72, 80, "=Quit    ", HelpTextAttr},
};

constexpr RowRuns MainScreenRows[] = {
    {1, 1, UpperHelpBar},
    {2, 2, FrameTop},
    {ListFirstRow, ListLastRow, ListArea},
    {24, 24, FrameBottom},
    {CounterRow, CounterRow, LowerHelpBar},
};

// A table that leaves a cell out, fills one twice or gives a run the wrong number of
// characters stops the build: throwing is not allowed in a constant expression.
constexpr platform::TextMemory buildMainScreenImage() {
    platform::TextMemory image{};
    int nextRow = 1;
    for (const RowRuns& rows : MainScreenRows) {
        if (rows.firstRow != nextRow || rows.lastRow < rows.firstRow) throw "main screen rows out of order";
        for (int row = rows.firstRow; row <= rows.lastRow; ++row) {
            int nextColumn = 1;
            for (const Run& run : rows.runs) {
                const int cells = run.last - run.first + 1;
                if (run.first != nextColumn || cells < 1) throw "main screen runs out of order";
                if (run.chars.size() != 1 && static_cast<int>(run.chars.size()) != cells) throw "run length";
                for (int col = run.first; col <= run.last; ++col) {
                    const std::size_t at = static_cast<std::size_t>(platform::cellOffset(col, row));
                    const char ch = run.chars.size() == 1 ? run.chars[0] : run.chars[static_cast<std::size_t>(col - run.first)];
                    image[at] = static_cast<std::uint8_t>(ch);
                    image[at + 1] = run.attr;
                }
                nextColumn = run.last + 1;
            }
            if (nextColumn != platform::Columns + 1) throw "main screen row not filled";
        }
        nextRow = rows.lastRow + 1;
    }
    if (nextRow != platform::Rows + 1) throw "main screen rows missing";
    return image;
}

}  // namespace

constexpr platform::TextMemory MainScreenImage = buildMainScreenImage();
