// Map pictures in mode 13h, full view (V) and browse preview (G): every pixel of the
// headless frame snapshots against the placement and colour tables, and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue.hpp"
#include "commandloop.hpp"
#include "commands.hpp"
#include "mappicture.hpp"
#include "platform/pc/vga.hpp"
#include "platform/pc/vga_font.hpp"
#include "pudgen.hpp"
#include "support/headless_run.hpp"

using namespace testing_support;
using platform::Frame;

namespace {

constexpr std::uint16_t Land = 0x0001, Coast = 0x0002, Dirt = 0x0011, Water = 0x0040, Trees = 0x0081,
                        RoughCoast = 0x0082, Rock = 0x0089, Wall = 0x008D;

TEST(SquareColours, KnownCodesByTerrainAndEveryOtherCodeByItsLowByte) {
    const struct {
        std::uint16_t code;
        std::array<int, 5> colour;  // terrains 0, 1, 2, 3 and 9
    } table[] = {
        {Land, {10, 100, 43, 43, 1}},    {Coast, {1, 53, 1, 1, 2}},        {Dirt, {6, 54, 6, 6, 0x11}},
        {Water, {9, 1, 1, 1, 0x40}},     {Trees, {2, 2, 2, 2, 0x81}},      {RoughCoast, {1, 53, 1, 1, 0x82}},
        {Rock, {8, 7, 7, 7, 0x89}},      {Wall, {8, 7, 7, 7, 0x8D}},
        {0x0101, {1, 1, 1, 1, 1}},       // a unit on land: whole codes, no match
        {0x0233, {0x33, 0x33, 0x33, 0x33, 0x33}},
        {0x0000, {0, 0, 0, 0, 0}},       {0x00FF, {255, 255, 255, 255, 255}},
    };
    const TerrainCode terrains[5] = {0, 1, 2, 3, 9};
    for (const auto& row : table)
        for (int t = 0; t < 5; ++t)
            EXPECT_EQ(squareColour(row.code, terrains[t]), row.colour[static_cast<std::size_t>(t)])
                << "code " << std::hex << row.code << " terrain " << std::dec << int(terrains[t]);
}

// The codes laid into the test grids: every tabled code, a unit mark and a foreign code.
constexpr std::array<std::uint16_t, 10> Codes = {Land, Coast, Dirt, Water, Trees, RoughCoast, Rock, Wall, 0x0101, 0x0233};
std::uint16_t codeAt(int i, int j, int side) { return Codes[static_cast<std::size_t>((i * 7 + j * 3 + side) % 10)]; }

// A map with the test pattern as its square codes, wherever its layout puts them.
void writePatternMap(const std::filesystem::path& path, const pudgen::MapSpec& mapSpec) {
    const int side = mapSpec.side;
    std::vector<std::uint8_t> bytes = pudgen::makeMap(mapSpec);
    const std::size_t at = pudgen::squareCodeOffset(mapSpec);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const std::uint16_t code = codeAt(i, j, side);
            bytes[at + static_cast<std::size_t>(2 * (i * side + j))] = static_cast<std::uint8_t>(code);
            bytes[at + static_cast<std::size_t>(2 * (i * side + j)) + 1] = static_cast<std::uint8_t>(code >> 8);
        }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writePatternMap(const std::filesystem::path& path, int side, std::uint8_t terrain, const std::string& description,
                     bool expansion = false) {
    pudgen::MapSpec mapSpec;
    mapSpec.side = side;
    mapSpec.terrain = terrain;
    mapSpec.description = description;
    mapSpec.expansion = expansion;
    writePatternMap(path, mapSpec);
}

void drawText(Frame& frame, int col, int row, std::string_view text, std::uint8_t colour) {
    for (const char c : text) {
        const auto& glyph = platform::VgaFont[static_cast<std::uint8_t>(c)];
        for (int dy = 0; dy < 8; ++dy)
            for (int dx = 0; dx < 8; ++dx)
                frame[static_cast<std::size_t>(320 * ((row - 1) * 8 + dy) + (col - 1) * 8 + dx)] =
                    (glyph[static_cast<std::size_t>(dy)] & (0x80 >> dx)) ? colour : 0;
        ++col;
    }
}

void drawPicture(Frame& frame, int left, int top, int side, TerrainCode terrain) {
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            frame[static_cast<std::size_t>(320 * (top + i) + left + j)] = squareColour(codeAt(i, j, side), terrain);
}

// Where the pictures lie, by side: full view and preview, left and top pixel.
struct Placement {
    int side, fullX, fullY, previewX, previewY;
};
constexpr Placement Placements[] = {
    {32, 145, 85, 240, 85}, {64, 129, 69, 224, 69}, {96, 113, 53, 208, 53}, {128, 97, 37, 192, 37}};

std::vector<Frame> frames(const std::filesystem::path& snapshots) {
    std::vector<std::filesystem::path> paths;
    for (const auto& e : std::filesystem::directory_iterator(snapshots))
        if (e.path().extension() == ".frame" && e.path().stem() != "final") paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    std::vector<Frame> result;
    for (const auto& p : paths) {
        Frame f{};
        std::ifstream(p, std::ios::binary).read(reinterpret_cast<char*>(f.data()), f.size());
        result.push_back(f);
    }
    return result;
}

::testing::AssertionResult sameFrame(const Frame& got, const Frame& want) {
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const auto g = got[static_cast<std::size_t>(320 * y + x)], w = want[static_cast<std::size_t>(320 * y + x)];
            if (g != w) return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(g) << ", not " << int(w);
        }
    return ::testing::AssertionSuccess();
}

struct MapCase {
    std::string name;  // DOS name, sorted in this order
    Placement place;
    std::uint8_t terrain;
    std::string description;
};

// Every size on every terrain and on terrain 9; a 128 map is followed by a 32 map.
std::vector<MapCase> allMaps() {
    std::vector<MapCase> maps;
    const int order[] = {3, 0, 2, 1};  // 128, 32, 96, 64
    const std::uint8_t terrains[] = {0, 1, 2, 3, 9};
    int n = 0;
    for (const std::uint8_t t : terrains)
        for (const int s : order) {
            char name[16];
            std::snprintf(name, sizeof name, "M%02d.PUD", n++);
            maps.push_back({name, Placements[s], t, "Map " + std::to_string(n) + " of terrain " + std::to_string(t)});
        }
    return maps;
}

std::string padded(std::string text, std::size_t size) {
    text.resize(size, '\0');
    return text;
}

void writeFolder(const TempDir& folder, const std::vector<MapCase>& maps) {
    writeFile(folder / "QUORLAN.CFG", "/bin/true\r\n");
    for (const auto& m : maps) writePatternMap(folder / m.name, m.place.side, m.terrain, m.description);
}

void runManager() {
    resetManagerState();
    startup();
    commandLoop();
}

TEST(MapPicture, FullViewOfEverySizeAndTerrainMatchesThePlacementAndColourTables) {
    TempDir folder, snaps;
    const auto maps = allMaps();
    writeFolder(folder, maps);
    std::string keys;
    for (std::size_t i = 0; i < maps.size(); ++i) keys += "V Esc Down ";
    const auto run = runHeadless(folder.path(), keys + "Esc", snaps / "run", runManager);
    ASSERT_EQ(run.exitCode, 0);
    const auto shots = frames(snaps / "run");
    ASSERT_EQ(shots.size(), maps.size());
    for (std::size_t k = 0; k < maps.size(); ++k) {
        const MapCase& m = maps[k];
        Frame want{};
        drawPicture(want, m.place.fullX, m.place.fullY, m.place.side, m.terrain);
        std::string name = m.name;
        name.resize(13, ' ');
        drawText(want, 1, 1, name, 15);
        drawText(want, 1, 2, padded(m.description, 31), 15);
        EXPECT_TRUE(sameFrame(shots[k], want)) << m.name;
    }
}

TEST(MapPicture, PreviewOfEverySizeAndTerrainMatchesThePlacementAndColourTables) {
    TempDir folder, snaps;
    const auto maps = allMaps();
    writeFolder(folder, maps);
    std::string keys = "G ";
    for (std::size_t i = 1; i < maps.size(); ++i) keys += "Down ";
    const auto run = runHeadless(folder.path(), keys + "Esc Esc", snaps / "run", runManager);
    ASSERT_EQ(run.exitCode, 0);
    const auto shots = frames(snaps / "run");
    // One snapshot at each code read: Down is two codes, the last pass ends with Esc.
    ASSERT_EQ(shots.size(), 2 * maps.size() - 1);
    for (std::size_t k = 0; k < maps.size(); ++k) {
        const MapCase& m = maps[k];
        Frame want{};
        drawPicture(want, m.place.previewX, m.place.previewY, m.place.side, m.terrain);
        for (std::size_t e = 0; e < std::min<std::size_t>(maps.size(), 21); ++e) {
            std::string name = maps[e].name;
            name.resize(13, ' ');
            drawText(want, 2, static_cast<int>(e) + 2, name, e == k ? 14 : 15);
        }
        drawText(want, 5, 25, padded(m.description, 31), 14);
        EXPECT_TRUE(sameFrame(shots[2 * k], want)) << m.name;
    }
}

// Real maps put the square codes 10, 254, 264, 392 or 402 bytes after the fixed
// offset, and the expansion set's editor keeps the original game's fallback terrain in
// ERA with the real one in ERAX: the picture has the real terrain's colours.
TEST(MapPicture, SquareCodesAndTerrainOfEveryRealLayoutAreFoundByTheirSectionHeaders) {
    // ERA holds Forest where ERAX holds Swampland, whose colours differ; the map with
    // ALOW alone has Winter in ERA, which is its terrain.
    struct Case {
        std::string file;
        pudgen::MapSpec mapSpec;
    };
    std::vector<Case> layouts;
    for (std::size_t i = 0; i < std::size(pudgen::RealLayouts); ++i) {
        const pudgen::Layout& layout = pudgen::RealLayouts[i];
        Case c{"LAYOUT" + std::to_string(i) + ".PUD", {}};
        c.mapSpec.side = 64;
        c.mapSpec.description = c.file;
        c.mapSpec.terrain = layout.eraxAfterEra || layout.expansion ? 3 : 1;
        c.mapSpec = pudgen::inLayout(c.mapSpec, layout, 0);
        layouts.push_back(c);
    }
    TempDir folder, snaps;
    writeFile(folder / "QUORLAN.CFG", "/bin/true\r\n");
    std::string keys;
    for (const Case& c : layouts) {
        writePatternMap(folder / c.file, c.mapSpec);
        keys += "V Esc Down ";
    }
    const auto run = runHeadless(folder.path(), keys + "Esc", snaps / "run", runManager);
    ASSERT_EQ(run.exitCode, 0);
    const auto shots = frames(snaps / "run");
    ASSERT_EQ(shots.size(), layouts.size());
    // The list's order is the files' names, as made.
    for (std::size_t k = 0; k < layouts.size(); ++k) {
        const Case& c = layouts[k];
        Frame want{};
        drawPicture(want, 129, 69, 64, c.mapSpec.terrain);
        std::string name = c.file;
        name.resize(13, ' ');
        drawText(want, 1, 1, name, 15);
        drawText(want, 1, 2, padded(c.file, 31), 15);
        EXPECT_TRUE(sameFrame(shots[k], want)) << pudgen::RealLayouts[k].name;
    }
}

TEST(MapPicture, SquareCodeSectionOfAnotherSizeLeavesTheFixedOffset) {
    TempDir folder, snaps;
    writeFile(folder / "QUORLAN.CFG", "/bin/true\r\n");
    const auto path = folder / "ODDSQM.PUD";
    writePatternMap(path, 64, 0, "Odd SQM", true);
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::size_t header = pudgen::squareCodeOffset(64, true) - 8;
    ASSERT_EQ(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(header), bytes.begin() + static_cast<std::ptrdiff_t>(header) + 4), "SQM ");
    bytes[header + 4] ^= 2;  // no longer 64 x 64 codes
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    const auto run = runHeadless(folder.path(), "V Esc Esc", snaps / "run", runManager);
    ASSERT_EQ(run.exitCode, 0);
    const auto shots = frames(snaps / "run");
    ASSERT_EQ(shots.size(), 1u);
    Frame want{};
    const std::size_t fixed = 14990;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) {
            const std::size_t at = fixed + static_cast<std::size_t>(2 * (64 * i + j));
            want[static_cast<std::size_t>(320 * (69 + i) + 129 + j)] =
                squareColour(static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8), 0);
        }
    drawText(want, 1, 1, "ODDSQM.PUD   ", 15);
    drawText(want, 1, 2, padded("Odd SQM", 31), 15);
    EXPECT_TRUE(sameFrame(shots[0], want));
}

TEST(MapGrid, OnlyTheFourSizeClassesHaveAGrid) {
    const struct {
        SizeClass sizeClass;
        int side, offset;  // side 0: no grid
    } cases[] = {{0, 32, 8846}, {1, 64, 14990}, {2, 96, 25230}, {3, 128, 39566}, {4, 0, 0}, {NoSizeClass, 0, 0}};
    for (const auto& c : cases) {
        const auto grid = mapGridStart(c.sizeClass);
        ASSERT_EQ(grid.has_value(), c.side != 0) << int(c.sizeClass);
        if (grid) {
            EXPECT_EQ(grid->side, c.side);
            EXPECT_EQ(grid->offset, c.offset);
        }
    }
}

TEST(MapPicture, EntryInNoSizeBandDrawsNoGridButItsNameAndDescription) {
    TempDir folder, snaps;
    writeFile(folder / "QUORLAN.CFG", "/bin/true\r\n");
    pudgen::MapSpec mapSpec;
    mapSpec.side = 64;
    mapSpec.description = "Odd size";
    mapSpec.length = 22'000;  // between the bands
    pudgen::writeMap(folder / "ODD.PUD", mapSpec);
    const auto run = runHeadless(folder.path(), "V Esc G Esc Esc", snaps / "run", runManager);
    ASSERT_EQ(run.exitCode, 0);
    const auto shots = frames(snaps / "run");
    ASSERT_EQ(shots.size(), 2u);
    Frame full{}, preview{};
    drawText(full, 1, 1, "ODD.PUD      ", 15);
    drawText(full, 1, 2, padded("Odd size", 31), 15);
    drawText(preview, 2, 2, "ODD.PUD      ", 14);
    drawText(preview, 5, 25, padded("Odd size", 31), 14);
    EXPECT_TRUE(sameFrame(shots[0], full));
    EXPECT_TRUE(sameFrame(shots[1], preview));
}

TEST(MapPicture, ArrowKeyEndingTheViewIsConsumedWholeAndOneMoreWaitingKeyWithIt) {
    TempDir folder, snaps;
    const std::vector<MapCase> maps = {{"A.PUD", Placements[0], 0, "a"}, {"B.PUD", Placements[0], 0, "b"},
                                       {"C.PUD", Placements[0], 0, "c"}};
    writeFolder(folder, maps);
    std::uint16_t selected = 0;
    // Down's scan code would be the letter P; x+Down: x ends the view, the 0 of Down goes
    // with it and its scan code 80 reaches the main screen as nothing.
    const auto run = runHeadless(folder.path(), "V Down V x+y Down Esc", snaps / "run", [&] {
        resetManagerState();
        startup();
        try {
            commandLoop();
        } catch (...) {
            selected = catalogue.selected;
            throw;
        }
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(selected, 2);  // only the last Down moved
}

// A map that went away or was cut short after the catalogue was loaded.
struct Damage {
    const char* what;
    void (*apply)(const std::filesystem::path&);
    const char* keys;
    int exitCode;
    bool graphics;  // the failure comes while mode 13h is on
};

TEST(MapPicture, FailuresEndWithTheirNumberVisibleInTheModeTheyHappenIn) {
    const Damage cases[] = {
        {"removed, V", [](const std::filesystem::path& p) { std::filesystem::remove(p); }, "V Esc", 2, false},
        {"cut in its grid, V", [](const std::filesystem::path& p) { std::filesystem::resize_file(p, 14990 + 3000); }, "V Esc", 100, true},
        {"cut in its grid, G", [](const std::filesystem::path& p) { std::filesystem::resize_file(p, 14990 + 3000); }, "G Esc", 100, true},
        {"removed, G", [](const std::filesystem::path& p) { std::filesystem::remove(p); }, "G Esc", 2, true},
    };
    for (const auto& c : cases) {
        TempDir folder, snaps;
        writeFolder(folder, {{"MAP.PUD", Placements[1], 0, "Cut"}});
        const auto run = runHeadless(folder.path(), c.keys, snaps / "run", [&] {
            resetManagerState();
            startup();
            c.apply(folder / "MAP.PUD");
            commandLoop();
        });
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
        const std::string message = "Runtime error " + std::to_string(c.exitCode);
        if (c.graphics) {
            ASSERT_EQ(platform::vga().mode(), platform::GraphicsMode) << c.what;
            EXPECT_TRUE(std::filesystem::exists(snaps / "run" / "final.frame")) << c.what;
            std::string shown;
            for (int row = 1; row <= 25; ++row)
                for (int col = 1; col <= 40; ++col) {
                    const auto& cell = platform::vga().textAt(col, row);
                    if (cell.drawn && cell.colour == 15 && col <= static_cast<int>(message.size())) shown += static_cast<char>(cell.ch);
                }
            EXPECT_NE(shown.find(message), std::string::npos) << c.what << ": " << shown;
        } else {
            EXPECT_NE(run.finalText().find(message), std::string::npos) << c.what;
            EXPECT_NE(run.finalText().find("Up/Down/PgUp/PgDn=Select"), std::string::npos) << c.what;
            EXPECT_TRUE(frames(snaps / "run").empty()) << c.what;  // no graphics shown
        }
    }
}

}  // namespace
