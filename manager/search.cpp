// S: find an entry by its whole description or by its file name.
#include <algorithm>
#include <cstddef>

#include "catalogue.hpp"
#include "commandloop.hpp"
#include "commands.hpp"
#include "mainscreen.hpp"
#include "platform/pc/console.hpp"
#include "platform/presentation/services.hpp"

namespace {

constexpr int White = 15;
constexpr int Red = 4;
constexpr std::size_t DescriptionWidth = 31;
constexpr std::size_t NameWidth = 13;

using SearchText = ShortString<255>;

// Letters a to z only; every other byte stays.
char upperCase(char c) { return static_cast<char>(upperCaseKey(static_cast<std::uint8_t>(c))); }

void upperCaseText(SearchText& text) {
    for (std::size_t i = 1; i <= text.size(); ++i) text.at1(i) = upperCase(text.at1(i));
}

// Reads the text into storage filled with `fill` beforehand, so that the fill stands
// after what was typed.
SearchText readSearchText(char fill) {
    SearchText text;
    text.chars.fill(fill);
    platform::readLine(text);
    return text;
}

// Shows the text being looked for, then forces it to the field's width: cut, or
// padded with the fill that followed it.
void announce(SearchText& text, std::size_t width) {
    platform::Console& con = platform::console();
    con.gotoXY(1, 1);
    upperCaseText(text);
    con.write("Searching for ");
    con.write(text.view());
    con.write("...");
    text.setLength(width);
    con.clearToEndOfLine();
}

// Selects the first entry whose field, upper-cased, equals the text over its whole
// width, and makes it the first row of the list.
template <typename Field>
bool selectFirstMatch(const SearchText& text, std::size_t width, Field field) {
    for (std::int32_t i = 1; i <= catalogue.count; ++i) {
        const auto& value = field(catalogue.entries[static_cast<std::size_t>(i)]);
        bool equal = true;
        for (std::size_t k = 1; k <= width && equal; ++k) equal = upperCase(value.at1(k)) == text.at1(k);
        if (equal) {
            catalogue.selected = static_cast<std::uint16_t>(i);
            catalogue.top = static_cast<std::uint16_t>(i);
            return true;
        }
    }
    return false;
}

void reportNotFound(const SearchText& text) {
    platform::Console& con = platform::console();
    con.gotoXY(1, 1);
    con.write("Could not find ");
    con.write(text.view());
    con.clearToEndOfLine();
    con.write("press a key:");
    platform::readKey();
}

void searchByDescription() {
    platform::Console& con = platform::console();
    con.gotoXY(1, 1);
    con.write("Enter description:");
    con.clearToEndOfLine();
    SearchText text = readSearchText('\0');
    announce(text, DescriptionWidth);
    if (!selectFirstMatch(text, DescriptionWidth, [](const MapEntry& e) -> const auto& { return e.description; }))
        reportNotFound(text);
}

void searchByFileName() {
    platform::Console& con = platform::console();
    con.gotoXY(1, 1);
    con.write("Enter filename:");
    con.clearToEndOfLine();
    SearchText text = readSearchText(' ');
    if (text.view().find('.') == std::string_view::npos) text.append(".PUD");
    announce(text, NameWidth);
    if (!selectFirstMatch(text, NameWidth, [](const MapEntry& e) -> const auto& { return e.name; }))
        reportNotFound(text);
}

}  // namespace

void searchCatalogue() {
    platform::Console& con = platform::console();
    con.textColor(White);
    con.textBackground(Red);
    con.gotoXY(1, 25);
    con.write("Search by [D]escription, [F]ilename, or [A]bort:");
    con.clearToEndOfLine();
    std::uint8_t key = 0;
    do {
        key = upperCaseKey(platform::readKey());
    } while (key != 'D' && key != 'F' && key != 'A');
    con.write(static_cast<char>(key));
    if (key == 'D') {
        con.write("escription");
        searchByDescription();
    } else if (key == 'F') {
        con.write("ilename");
        searchByFileName();
    }
    restoreMainScreen();
}
