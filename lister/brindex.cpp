#include "brindex.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "destination.hpp"
#include "mapfile.hpp"
#include "platform/charset/shortstring.hpp"
#include "platform/dos/dosdir.hpp"
#include "platform/dos/dosenv.hpp"
#include "platform/pc/console.hpp"
#include "platform/presentation/services.hpp"

namespace {

// Indexed by day of week, 0 = Sunday.
const std::array<ShortString<20>, 7> DayNames = {
    ShortString<20>("Sunday"),    ShortString<20>("Monday"),   ShortString<20>("Tuesday"),
    ShortString<20>("Wednesday"), ShortString<20>("Thursday"), ShortString<20>("Friday"),
    ShortString<20>("Saturday")};

constexpr std::string_view Banner = "Brindex - WarCraft II PUD directory lister";
constexpr std::string_view ListingFileName = "BRINDEX.TXT";
constexpr std::string_view FileModeArgument = "/f";
constexpr std::size_t NameColumns = 15;
constexpr int DashCount = 79;
// A prompt follows the 24th map line of a page.
constexpr int PageLines = 24;

struct Listing {
    Destination destination;
    bool fileMode = false;
    bool showProgress = false;  // file mode: the name of the map being read, on the screen
    std::int32_t fileCount = 0;
    std::int64_t totalSize = 0;  // 64 bits, so a collection beyond 2 GiB totals right
    std::uint8_t pageCounter = 0;
    ShortString<255> directory;
    platform::DosDate date{};
};

// Standard output is a file or a pipe, not the console: the listing itself goes there
// as the file's bytes, and nothing waits for keys or redraws a row.
bool outputRedirected() { return !platform::standardOutputIsDevice(); }

void openDestination(Listing& listing) {
    if (listing.fileMode) {
        listing.destination.openFile(ListingFileName);
        // Progress names replace each other by clearing their row; plain text on
        // standard error cannot, so they would only litter it.
        listing.showProgress = !outputRedirected();
    } else if (outputRedirected()) {
        listing.destination.openStandardOutput();
    } else {
        listing.destination.openScreen();
    }
}

void writeDashes(Destination& out) { out.writeLine(std::string(DashCount, '-')); }

void writeHeader(Listing& listing) {
    Destination& out = listing.destination;
    const platform::DosDate& date = listing.date;
    out.write(" WarCraft II PUD Directory Listing of ");
    out.writeLine(listing.directory.view());
    out.write(" Created ");
    out.write(DayNames[static_cast<std::size_t>(date.dayOfWeek)].view());
    out.write(" ");
    out.writeInt(date.month);
    out.write("-");
    out.writeInt(date.day);
    out.write("-");
    out.writeInt(date.year);
    out.writeLine();
    writeDashes(out);
}

void writeFooter(Listing& listing) {
    Destination& out = listing.destination;
    writeDashes(out);
    out.write("Total of ");
    out.writeInt(listing.fileCount);
    out.write(" PUD file(s), occupying ");
    out.writeInt(listing.totalSize);
    out.writeLine(" bytes");
}

// Name padded to 15 columns, the 31 description bytes as they are, terrain, size word.
std::string mapLine(const platform::SearchRec& entry, const MapInfo& info) {
    const std::string_view name = entry.name, description = info.description.view();
    const std::string_view terrain = terrainName(info.terrain);
    const std::string_view size = sizeWord(classifyMapSize(entry.size).value_or(NoSizeClass));
    // One allocation a line: growing it piece by piece took two more for every map.
    std::string line;
    line.reserve(std::max(name.size(), NameColumns) + description.size() + terrain.size() + size.size());
    line += name;
    if (line.size() < NameColumns) line.append(NameColumns - line.size(), ' ');
    line += description;
    line += terrain;
    line += size;
    return line;
}

// Writes at column 1 of the cursor's row over whatever stood there.
void replaceRow(std::string_view text) {
    platform::Console& con = platform::console();
    con.gotoXY(1, con.whereY());
    con.clearToEndOfLine();
    con.write(text);
}

void promptForMore(Listing& listing) {
    platform::console().write("More:");
    platform::readKey();
    replaceRow({});
    listing.pageCounter = 0;
}

void listMaps(Listing& listing) {
    const bool paging = listing.destination.isScreen();
    platform::DirSearch search;
    platform::SearchRec entry;
    int searchCode = findFirstMap(search, entry);
    listing.pageCounter = 0;
    listing.fileCount = 0;
    while (searchCode == 0) {
        if (paging) ++listing.pageCounter;
        ++listing.fileCount;
        if (listing.showProgress) replaceRow(entry.name);
        const MapInfo info = readMapInfo(entry.name);
        listing.totalSize += entry.size;
        listing.destination.writeLine(mapLine(entry, info));
        searchCode = findNextMap(search, entry);
        if (listing.pageCounter >= PageLines) promptForMore(listing);
    }
    // A page that stops one line short of full is prompted for too, before the footer.
    if (listing.pageCounter >= PageLines - 1) promptForMore(listing);
}

}  // namespace

void runBrindex() {
    platform::console().writeLine(Banner);

    // Owned by the run, so that every way out closes the destination.
    Listing listing;
    listing.directory.assign(platform::currentDirectory());
    listing.date = platform::currentDate();
    listing.totalSize = 0;

    listing.fileMode = platform::firstArgument() == FileModeArgument;
    openDestination(listing);
    writeHeader(listing);
    listMaps(listing);
    writeFooter(listing);
    listing.destination.close();
}
