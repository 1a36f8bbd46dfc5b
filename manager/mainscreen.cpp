#include "mainscreen.hpp"

#include <cstdint>
#include <string_view>

#include "catalogue.hpp"
#include "mainscreen_image.hpp"

namespace {

constexpr int White = 15;
constexpr int Red = 4;
constexpr int Blue = 1;
constexpr char LineFeed = '\n';

// The description goes through the console's text output, so bell, backspace, carriage
// return and zero bytes do what the console does with them. A line feed is the one byte
// that would take the row off its row: the rest of it would land on the row below, over
// the next entry, the empty list area, the bottom frame or the help bar (and from the
// last list rows down it scrolls the whole screen away), while this row's end kept what
// an earlier drawing left there. So a line feed is shown as its glyph in place, the way
// a direct video write shows every byte, and the row stays on its row.
void writeDescription(platform::Console& con, std::string_view description) {
    while (!description.empty()) {
        const std::size_t feed = description.find(LineFeed);
        con.write(description.substr(0, feed));
        if (feed == std::string_view::npos) return;
        con.pokeChar(con.whereX(), con.whereY(), static_cast<std::uint8_t>(LineFeed));
        con.pokeAttr(con.whereX(), con.whereY(), con.textAttr());
        con.gotoXY(con.whereX() + 1, con.whereY());
        description.remove_prefix(feed + 1);
    }
}

void drawEntry(platform::Console& con, const MapEntry& entry, int row) {
    con.write(entry.name.view());
    writeDescription(con, entry.description.view());
    con.write(terrainName(entry.terrain));
    con.write(sizeName(entry.sizeClass));
    // With the row on its row the cursor stands at column 64 or left of it (a carriage
    // return or backspace only moves it back), so at least one space and the fill ends
    // in column 77, as the marks need.
    do {
        con.write(' ');
    } while (con.whereX() < DescriptionMarkColumn);
    con.write(entry.hasDescription ? 'D' : ' ');
    con.write(entry.hasImage ? 'I' : ' ');
    // A carriage return (or a backspace after it) lets the row's text reach column 1;
    // the frame there is the stored image's, not the list's.
    const int frame = platform::cellOffset(1, row);
    con.pokeChar(1, row, MainScreenImage[static_cast<std::size_t>(frame)]);
    con.pokeAttr(1, row, MainScreenImage[static_cast<std::size_t>(frame) + 1]);
}

}  // namespace

void restoreMainScreen() { platform::console().copyIn(MainScreenImage); }

void drawList() {
    platform::Console& con = platform::console();
    for (std::uint16_t i = catalogue.top; i <= catalogue.top + 20; ++i) {
        const int row = i - catalogue.top + ListFirstRow;
        con.gotoXY(ListFirstColumn, row);
        con.textColor(White);
        con.textBackground(i == catalogue.selected ? Red : Blue);
        if (static_cast<std::int32_t>(i) <= catalogue.count) drawEntry(con, catalogue.entries[i], row);
    }

    con.textColor(White);
    con.textBackground(Red);
    con.gotoXY(CounterColumn, CounterRow);
    con.writeInt(catalogue.selected, 4);
    con.write('/');
    con.writeInt(catalogue.count, 4);

    con.setTextAttr(FrameAttr);
    for (int row = ListFirstRow; row <= ListLastRow; ++row)
        con.pokeChar(ScrollBarColumn, row, static_cast<std::uint8_t>(HalfToneBlock));
    // Start-up and reload never leave the catalogue empty; the guard only keeps a
    // division by zero out of reach.
    if (catalogue.count < 1) return;
    const std::uint16_t product = static_cast<std::uint16_t>(catalogue.selected * 20);
    const int thumbRow = static_cast<int>(static_cast<std::int32_t>(product) / catalogue.count) + ListFirstRow;
    con.gotoXY(ScrollBarColumn, thumbRow);
    con.write(FullBlock);
    con.gotoXY(ScrollBarColumn, thumbRow);
}
