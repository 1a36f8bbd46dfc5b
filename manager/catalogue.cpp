#include "catalogue.hpp"

#include <algorithm>
#include <memory>

#include "platform/dos/dosdir.hpp"
#include "platform/dos/dosfile.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/runtime.hpp"
#include "platform/presentation/services.hpp"

Catalogue catalogue;
ShortString<255> EditorPath;

void resetManagerState() {
    // Made anew in place: a fresh catalogue built on the stack and copied over would
    // cost its 50 KB twice.
    std::destroy_at(&catalogue);
    std::construct_at(&catalogue);
    EditorPath = ShortString<255>{};
}

bool fileExists(std::string_view name) { return platform::isExistingFile(name); }

namespace {

// Companion files share the map's base name: "MAP1." + "TXT".
void noteCompanions(MapEntry& entry, std::string_view fileName) {
    const std::size_t baseLength = fileName.size() >= 3 ? fileName.size() - 3 : 0;
    std::string name(fileName.substr(0, baseLength));
    auto exists = [&](std::string_view extension) {
        name.resize(baseLength);
        name += extension;
        return fileExists(name);
    };
    entry.hasImage = exists("JPG") || exists("GIF") || exists("PCX") ? 1 : 0;
    entry.hasDescription = exists("TXT") ? 1 : 0;
}

}  // namespace

void endForNoMaps() {
    constexpr std::string_view NoMapsMessage = "There are no PUD files in this directory.";
    platform::console().writeLine(NoMapsMessage);
    platform::endProgram(1, std::string(NoMapsMessage));
}

void loadCatalogue() {
    platform::Console& con = platform::console();
    platform::DirSearch search;
    platform::SearchRec rec;
    int found = findFirstMap(search, rec);
    catalogue.count = 0;
    while (found == 0) {
        ++catalogue.count;
        MapEntry& entry = catalogue.entries[static_cast<std::size_t>(catalogue.count)];

        // The row always shows the name of the file being read.
        con.gotoXY(1, con.whereY());
        con.clearToEndOfLine();
        con.write(rec.name);

        const MapInfo info = readMapInfo(rec.name);
        entry.name.assign(rec.name);
        entry.name.padTo(13);
        entry.description = info.description;
        entry.terrain = info.terrain;
        if (const auto sizeClass = classifyMapSize(rec.size)) {
            entry.sizeClass = *sizeClass;
        } else {
            // Marked on every load, so a reload never shows a class left in the slot.
            entry.sizeClass = NoSizeClass;
            con.write(" ?? - Unknown pudsize ");
            con.writeLine(rec.name);
        }
        noteCompanions(entry, rec.name);

        found = findNextMap(search, rec);
        if (catalogue.count == MaxEntries && found == 0) {
            con.writeLine("Too many PUDs (>1000). Only first 1000 loaded.");
            platform::delay(1500);
            return;
        }
    }
    con.writeLine();
    con.write("Loaded ");
    con.writeInt(catalogue.count);
    con.writeLine(" PUD files.");
    con.write("Sorting..");
    sortCatalogue();
    con.writeLine(". Done.");
    platform::delay(1000);
}

namespace {

// Entry j sorts before entry i when its first 8 name characters are smaller, compared
// as unsigned bytes.
bool sortsBefore(const MapEntry& j, const MapEntry& i) {
    for (std::size_t k = 1; k <= 8; ++k) {
        const auto a = static_cast<unsigned char>(j.name.at1(k));
        const auto b = static_cast<unsigned char>(i.name.at1(k));
        if (a != b) return a < b;
    }
    return false;
}

}  // namespace

void sortCatalogue() {
    platform::Console& con = platform::console();
    const std::int32_t count = catalogue.count;
    // A dot for every ten passes of the exchange sort this stands for; a stable sort
    // gives the order those passes give (equal names keep their directory order).
    for (std::int32_t pass = 1; pass <= count; ++pass)
        if (pass % 10 == 0) con.write('.');
    // The folder's names mostly come in order already.
    const auto first = catalogue.entries.begin() + 1;
    const auto inOrder = [](const MapEntry& a, const MapEntry& b) { return sortsBefore(a, b); };
    if (!std::is_sorted(first, first + count, inOrder)) std::stable_sort(first, first + count, inOrder);
}

ShortString<255> entryFileName(const MapEntry& entry, std::string_view extension) {
    const std::string_view name = entry.name.view();
    std::size_t dot = name.find('.', 1);
    if (dot == std::string_view::npos) dot = name.size();
    ShortString<255> result(name.substr(0, dot));
    result.append(extension);
    return result;
}
