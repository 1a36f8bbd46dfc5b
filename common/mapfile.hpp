// What the programs know of a WarCraft II map file: the description and terrain at
// fixed offsets, the size class from the directory size, the square-code grid start,
// and the display names of terrains and sizes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/charset/shortstring.hpp"
#include "platform/dos/dosdir.hpp"

using TerrainCode = std::uint8_t;
using SizeClass = std::uint8_t;

// The "no class" mark of an entry whose size lies in no band.
inline constexpr SizeClass NoSizeClass = 0xFF;

inline constexpr int DescriptionOffset = 42;
inline constexpr int DescriptionLength = 31;
inline constexpr int TerrainOffset = 106;

using MapDescription = ShortString<31>;

// Terrain names, 10 characters each; a code above 3 shows as UnknownTerrainName.
extern const std::array<ShortString<20>, 4> TerrainNames;
inline constexpr std::string_view UnknownTerrainName = "Unknown   ";
std::string_view terrainName(TerrainCode code);

// The manager's size names, 8 characters each; "??      " for no class.
extern const std::array<ShortString<20>, 4> SizeNames;
inline constexpr std::string_view UnknownSizeName = "??      ";
std::string_view sizeName(SizeClass sizeClass);

// The lister's size words, and " ??" for no class.
extern const std::array<std::string_view, 4> SizeWords;
inline constexpr std::string_view UnknownSizeWord = " ??";
std::string_view sizeWord(SizeClass sizeClass);

// The size class 0..3 of a directory-entry size, or none.
std::optional<SizeClass> classifyMapSize(std::int32_t size);

struct MapInfo {
    MapDescription description;
    TerrainCode terrain = 0;
};

// A map file is a sequence of sections: a 4-character name, a 32-bit little-endian
// data length, the data.
inline constexpr int SectionHeaderLength = 8;
struct SectionHeader {
    std::array<char, 4> name;
    std::uint32_t length;
    bool is(std::string_view sectionName) const { return std::string_view(name.data(), name.size()) == sectionName; }
};
SectionHeader sectionHeaderAt(const std::uint8_t* bytes);

// The first bytes of a map file, which hold the description, the terrain and, in the
// expansion set's layout, the ERAX section right after ERA.
inline constexpr int MapHeadLength = 128;
// The terrain of a map from its first `length` bytes (at least TerrainOffset + 1): the
// value of its ERAX section where the walk of the section headers finds one (the
// expansion set's editor keeps the original game's fallback in ERA), else byte 106.
TerrainCode terrainOf(const std::uint8_t* head, std::size_t length);

// Reads the description and terrain of a map file of the current directory: open, the
// first bytes read in one go, close, every step under the I/O check. A file too short
// for the description or the terrain byte is a short read (100).
MapInfo readMapInfo(std::string_view fileName);

struct GridStart {
    int side;    // N: the grid is N rows of N little-endian 16-bit square codes
    int offset;  // byte offset of the first row
};
// The grid of a size class 0..3; none for any other value (an entry in no size band),
// so that nothing is read or drawn for a side the class does not have.
std::optional<GridStart> mapGridStart(SizeClass sizeClass);
inline constexpr int MaxGridSide = 128;

// The directory search for map files ("*.PUD", every attribute), which passes over
// directories whose names match: they are not map files.
int findFirstMap(platform::DirSearch& search, platform::SearchRec& rec);
int findNextMap(platform::DirSearch& search, platform::SearchRec& rec);
