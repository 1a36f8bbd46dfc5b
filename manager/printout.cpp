// P: the whole catalogue printed on PRN as a dated listing, one line per map, while
// the screen shows how far the printing has come.
#include <string_view>

#include "catalogue.hpp"
#include "commandloop.hpp"
#include "commands.hpp"
#include "mainscreen.hpp"
#include "mapfile.hpp"
#include "platform/dos/dosenv.hpp"
#include "platform/dos/textfile.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/runtime.hpp"
#include "platform/presentation/services.hpp"

namespace {

constexpr std::string_view DashLine =
    "-------------------------------------------------------------------------------";
static_assert(DashLine.size() == 79);
constexpr std::string_view SixBlanks = "      ";

// Opens PRN with the check off; gives the error code of the opening.
int openPrinterUnchecked(platform::TextFile& printer) {
    platform::IoCheckOff unchecked;
    printer.assign("PRN");
    printer.setPrintTitle("PUD Directory Listing");
    printer.rewrite();
    return platform::ioResult();
}

void tellPrinterUnreachable() {
    platform::Console& con = platform::console();
    con.writeLine("Could not establish connection with the printer. Make sure it is");
    con.writeLine("on and set up properly, then try again.");
    con.write("Press a key:");
    platform::readKey();
}

// " PUD Directory Listing as of 3-7-1996": plain numbers, no leading zeros.
void printHeader(platform::TextFile& printer) {
    const platform::DosDate today = platform::currentDate();
    printer.writeLine(DashLine);
    printer.write(" PUD Directory Listing as of ");
    printer.writeInt(today.month);
    printer.write('-');
    printer.writeInt(today.day);
    printer.write('-');
    printer.writeInt(today.year);
    printer.writeLine();
    printer.writeLine(DashLine);
}

// 70 columns: name 13, description 31 (every byte of the field as held), terrain 10,
// size 8, six blanks, the D and I marks.
void printEntry(platform::TextFile& printer, const MapEntry& entry) {
    printer.write(entry.name.view());
    printer.write(std::string_view(entry.description.chars.data(), DescriptionLength));
    printer.write(terrainName(entry.terrain));
    printer.write(sizeName(entry.sizeClass));
    printer.write(SixBlanks);
    printer.write(entry.hasDescription ? 'D' : ' ');
    printer.write(entry.hasImage ? 'I' : ' ');
    printer.writeLine();
}

// "  7% complete" at column 1 of the cursor's row, before entry `number` is printed.
void showProgress(std::int32_t number) {
    platform::Console& con = platform::console();
    con.gotoXY(1, con.whereY());
    con.writeInt(static_cast<long long>(number) * 100 / catalogue.count, 3);
    con.write("% complete");
    con.clearToEndOfLine();
}

}  // namespace

void printDirectory() {
    platform::Console& con = platform::console();
    con.setVideoMode(platform::TextMode);
    con.write("Are you sure you wish to print the PUD directory? (Y/[N])");
    // An extended key gives 0 here and declines; its scan code waits for the next read.
    if (upperCaseKey(platform::readKey()) != 'Y') {
        restoreMainScreen();
        return;
    }
    con.writeLine();

    platform::TextFile printer;
    if (openPrinterUnchecked(printer) != 0) {
        tellPrinterUnreachable();
        restoreMainScreen();
        return;
    }
    con.writeLine("Printing...");
    printHeader(printer);
    for (std::int32_t i = 1; i <= catalogue.count; ++i) {
        showProgress(i);
        printEntry(printer, catalogue.entries[static_cast<std::size_t>(i)]);
    }
    con.writeLine();
    printer.write('\f');
    printer.writeLine();
    printer.close();
    restoreMainScreen();
}
