// The manager's catalogue: one record per map file of the current directory, in
// static storage, counted from 1.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "mapfile.hpp"
#include "platform/charset/shortstring.hpp"

struct MapEntry {
    ShortString<13> name;          // DOS file name padded with spaces to 13
    MapDescription description;    // the 31 description bytes, length always 31
    TerrainCode terrain = 0;       // as read, not range-checked
    SizeClass sizeClass = 0;       // 0..3, or NoSizeClass
    std::uint8_t hasDescription = 0;
    std::uint8_t hasImage = 0;
};

inline constexpr int MaxEntries = 1000;

struct Catalogue {
    std::array<MapEntry, MaxEntries + 1> entries{};  // 1..MaxEntries; slot 0 unused
    std::int32_t count = 0;
    std::uint16_t top = 0;
    std::uint16_t selected = 0;
};

extern Catalogue catalogue;
extern ShortString<255> EditorPath;

// Zeroes all of the manager's global state, as a program start does.
void resetManagerState();

// Banner, configuration, catalogue; ends the program with code 1 when no map is found.
void startup();
// Whether a file (not a directory) of that name is in the folder, as the DOS view of
// it has it.
bool fileExists(std::string_view name);
// Rebuilds the catalogue from the current directory and sorts it, writing progress.
void loadCatalogue();
// Says "There are no PUD files in this directory." and ends the program with code 1.
[[noreturn]] void endForNoMaps();
// Sorts entries 1..count by the first 8 characters of their names (a stable sort: equal
// names keep their directory order), writing a dot for every ten passes of the
// exchange sort whose order it gives.
void sortCatalogue();
// The entry's file name with its extension (".TXT", ".PUD") replaced.
ShortString<255> entryFileName(const MapEntry& entry, std::string_view extension);
