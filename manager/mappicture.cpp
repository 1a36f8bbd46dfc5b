#include "mappicture.hpp"

#include <array>
#include <string_view>

#include "catalogue.hpp"
#include "commands.hpp"
#include "mainscreen.hpp"
#include "platform/dos/dosfile.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/runtime.hpp"
#include "platform/pc/vga.hpp"
#include "platform/presentation/services.hpp"

namespace {

struct SquareColourRow {
    std::uint16_t code;
    std::array<std::uint8_t, 4> byTerrain;  // TerrainCode 0..3
};

// Land, coast, dirt, water, trees, rough coast, rock and walls; codes are whole 16-bit
// values, so a unit or building mark in the high byte matches no row.
constexpr std::array<SquareColourRow, 8> SquareColours{{
    {0x0001, {10, 100, 43, 43}},
    {0x0002, {1, 53, 1, 1}},
    {0x0011, {6, 54, 6, 6}},
    {0x0040, {9, 1, 1, 1}},
    {0x0081, {2, 2, 2, 2}},
    {0x0082, {1, 53, 1, 1}},
    {0x0089, {8, 7, 7, 7}},
    {0x008D, {8, 7, 7, 7}},
}};

constexpr int BoxLeft = 191;
constexpr int BoxTop = 36;
constexpr int BoxSide = 129;

// One grid row: read in one go, then coloured in place.
std::array<std::uint8_t, 2 * MaxGridSide> rowBuffer;

std::string_view fileNameOf(const MapEntry& entry) {
    std::string_view name = entry.name.view();
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

}  // namespace

// The walk never ends the program: what cannot be read falls back to the fixed offset,
// whose own seek and reads report any failure.
std::int64_t gridOffset(platform::ByteFile& file, const GridStart& grid) {
    constexpr int MaxSections = 64;
    const std::uint32_t gridBytes = static_cast<std::uint32_t>(2 * grid.side * grid.side);
    std::int64_t found = -1;
    {
        platform::IoCheckOff unchecked;
        std::int64_t position = 0;
        for (int i = 0; i < MaxSections; ++i) {
            std::uint8_t bytes[SectionHeaderLength];
            file.seek(position);
            file.read(bytes, sizeof bytes);
            if (platform::ioResult() != 0) break;
            const SectionHeader header = sectionHeaderAt(bytes);
            if (header.is("SQM ")) {
                if (header.length == gridBytes) found = position + SectionHeaderLength;
                break;
            }
            position += SectionHeaderLength + static_cast<std::int64_t>(header.length);
        }
        platform::ioResult();
    }
    return found >= 0 ? found : grid.offset;
}

namespace {

// Reads the next grid row of `side` codes and turns each into its pixel's colour; the
// colours are left in the first `side` bytes of the buffer.
const std::uint8_t* readColouredRow(platform::ByteFile& file, int side, TerrainCode terrain) {
    file.read(rowBuffer.data(), static_cast<std::size_t>(2 * side));
    for (int j = 0; j < side; ++j) {
        const auto code = static_cast<std::uint16_t>(rowBuffer[static_cast<std::size_t>(2 * j)] |
                                                     rowBuffer[static_cast<std::size_t>(2 * j + 1)] << 8);
        rowBuffer[static_cast<std::size_t>(j)] = squareColour(code, terrain);
    }
    return rowBuffer.data();
}

const MapEntry& selectedEntry() { return catalogue.entries[catalogue.selected]; }

}  // namespace

std::uint8_t squareColour(std::uint16_t code, TerrainCode terrain) {
    if (terrain < 4) {
        for (const SquareColourRow& row : SquareColours)
            if (row.code == code) return row.byTerrain[terrain];
    }
    return static_cast<std::uint8_t>(code & 0xFF);
}

void showMapPicture() {
    platform::Console& con = platform::console();
    const MapEntry& entry = selectedEntry();
    platform::ByteFile file;
    // Opened while the main screen still shows, so that a map gone meanwhile fails there.
    file.open(fileNameOf(entry));
    con.setVideoMode(platform::GraphicsMode);
    if (const auto grid = mapGridStart(entry.sizeClass)) {
        const int n = grid->side;
        file.seek(gridOffset(file, *grid));
        for (int i = 1; i <= n; ++i)
            platform::vga().putRow((platform::FrameWidth - n) / 2 + 1, (platform::FrameHeight - n) / 2 + i,
                                   readColouredRow(file, n, entry.terrain), n);
    }
    file.close();

    con.setDirectVideo(false);
    con.setTextAttr(15);
    con.gotoXY(1, 1);
    con.write(entry.name.view());
    con.writeLine();
    con.write(entry.description.view());
    con.writeLine();

    platform::readKey();
    con.setVideoMode(platform::TextMode);
    // The second half of an extended key, or a key typed meanwhile.
    if (platform::keyPressed()) platform::readKey();
    restoreMainScreen();
}

void drawMapPreview() {
    platform::Console& con = platform::console();
    const MapEntry& entry = selectedEntry();
    platform::ByteFile file;
    file.open(fileNameOf(entry));
    const auto grid = mapGridStart(entry.sizeClass);
    if (grid) file.seek(gridOffset(file, *grid));
    platform::vga().fillRect(BoxLeft, BoxTop, BoxSide, BoxSide, 0);
    if (grid) {
        const int n = grid->side;
        // At least one row; then a waiting key ends the picture, unread.
        for (int i = 1; i <= n; ++i) {
            platform::vga().putRow(BoxLeft + (MaxGridSide - n) / 2 + 1, (platform::FrameHeight - n) / 2 + i,
                                   readColouredRow(file, n, entry.terrain), n);
            if (platform::keyPressed()) break;
        }
    }
    file.close();

    con.setDirectVideo(false);
    con.setTextAttr(14);
    con.gotoXY(20 - entry.description.length / 2, 25);
    con.write(entry.description.view());
}
