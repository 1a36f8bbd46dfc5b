// Generator of WarCraft II map files for the demo folder and the test fixtures. A map
// file is a sequence of sections, each a 4-character name, a 32-bit little-endian data
// length and the data, in the order the game's editor writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pudgen {

struct MapSpec {
    std::string description;            // bytes of the 32-byte DESC field, zero-padded (any bytes)
    std::uint8_t terrain = 0;           // ERA byte: 0 Forest, 1 Winter, 2 Wasteland, 3 Swampland, or any
    int side = 64;                      // 32, 64, 96 or 128 squares a side
    // The layouts of real maps beside the original editor's. The expansion set's editor
    // keeps ERA (holding `eraFallback`, the terrain the original game falls back to) and
    // adds ERAX with the terrain right after it, and may add ALOW after UDTA; other
    // tools write ERAX in place of ERA and a longer UDTA (`expansion`).
    bool expansion = false;             // ERAX in place of ERA, and the longer UDTA
    bool eraxAfterEra = false;          // ERA holding eraFallback, then ERAX holding the terrain
    std::uint8_t eraFallback = 2;
    bool allowances = false;            // ALOW (384 bytes) after UDTA
    std::optional<std::size_t> length;  // total file length: cut short or padded with units/zeros
    std::uint32_t seed = 1;             // terrain drawing
    int water = -1;                     // rough per cent of squares under water; -1 takes it from the seed
};

// The layouts real maps are saved in, and how far each puts the square codes after the
// original editor's (measured on public collections: +10, +392, +402, +254, +264).
struct Layout {
    const char* name;
    bool eraxAfterEra;
    bool allowances;
    bool expansion;
    std::size_t gridShift;
};
inline constexpr Layout RealLayouts[] = {
    {"the original editor's", false, false, false, 0},
    {"the expansion editor's", true, false, false, 10},
    {"the expansion editor's with ALOW", true, true, false, 402},
    {"ALOW alone", false, true, false, 392},
    {"other tools'", false, false, true, 254},
    {"other tools' after ERA", true, false, true, 264},
};
// The map in `layout`: ERA holds `eraFallback` where ERAX follows it.
MapSpec inLayout(MapSpec mapSpec, const Layout& layout, std::uint8_t eraFallback);

// Square codes of the SQM grid, and the marks that units and buildings add to them.
namespace square {
inline constexpr std::uint16_t Land = 0x0001;
inline constexpr std::uint16_t Coast = 0x0002;
inline constexpr std::uint16_t Dirt = 0x0011;
inline constexpr std::uint16_t Water = 0x0040;
inline constexpr std::uint16_t Trees = 0x0081;
inline constexpr std::uint16_t RoughCoast = 0x0082;
inline constexpr std::uint16_t Rock = 0x0089;
inline constexpr std::uint16_t Wall = 0x008D;
inline constexpr std::uint16_t UnitMark = 0x0100;
inline constexpr std::uint16_t BuildingMark = 0x0800;
}  // namespace square

// The bytes of a map file.
std::vector<std::uint8_t> makeMap(const MapSpec& mapSpec);
// The file length of a map with no length override.
std::size_t naturalLength(const MapSpec& mapSpec);
std::size_t naturalLength(int side, bool expansion);
// Byte offset of the SQM data (the square codes) of a map.
std::size_t squareCodeOffset(const MapSpec& mapSpec);
std::size_t squareCodeOffset(int side, bool expansion);
// Writes a map file (throws std::runtime_error on failure). A side other than 32, 64, 96
// or 128 throws std::invalid_argument, here and in makeMap.
void writeMap(const std::filesystem::path& path, const MapSpec& mapSpec);

// Fills `dir` with the demo collection: about 40 maps over all sizes and terrains,
// some with .TXT and picture companions, a TEMPLATE.TXT, and a QUORLAN.CFG naming
// `editorPath` (none when it is empty).
void writeDemoFolder(const std::filesystem::path& dir, const std::string& editorPath);

}  // namespace pudgen
