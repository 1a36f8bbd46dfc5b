// The generated map files: where the programs find description, terrain and square
// codes, the size bands the lengths fall in, lengths and description bytes made to
// measure, terrain that pictures can show, and the demo collection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mapfile.hpp"
#include "pudgen.hpp"
#include "support/temp_dir.hpp"

using namespace testing_support;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Section {
    std::string name;
    std::size_t offset;  // of the data
    std::size_t length;
};

// The sections as a reader walks them; a section that runs past the end stops the walk.
std::vector<Section> sections(const Bytes& bytes) {
    std::vector<Section> found;
    std::size_t at = 0;
    while (at + 8 <= bytes.size()) {
        const std::size_t length = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | std::size_t{bytes[at + 7]} << 24;
        if (at + 8 + length > bytes.size()) break;
        found.push_back({std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4),
                         at + 8, length});
        at += 8 + length;
    }
    return found;
}

std::size_t endOf(const std::vector<Section>& list) { return list.empty() ? 0 : list.back().offset + list.back().length; }

std::uint16_t wordAt(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

std::string text(const Bytes& bytes, std::size_t offset, std::size_t length) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.begin() + static_cast<std::ptrdiff_t>(offset + length)};
}

Bytes fileBytes(const std::filesystem::path& path) {
    const std::string content = readFile(path);
    return Bytes(content.begin(), content.end());
}

pudgen::MapSpec mapSpec(int side, bool expansion = false) {
    pudgen::MapSpec layout;
    layout.side = side;
    layout.expansion = expansion;
    layout.description = "Layout";
    layout.terrain = 2;
    layout.seed = 7;
    return layout;
}

struct LayoutCase {
    int side;
    bool expansion;
    std::size_t gridOffset;
    SizeClass sizeClass;
};

const LayoutCase LayoutCases[] = {
    {32, false, 8846, 0},  {64, false, 14990, 1}, {96, false, 25230, 2}, {128, false, 39566, 3},
    {32, true, 9100, 0},   {64, true, 15244, 1},  {96, true, 25484, 2},  {128, true, 39820, 3},
};

TEST(MapLayout, SectionsOffsetsAndNaturalLengthFitWhatTheProgramsRead) {
    for (const LayoutCase& c : LayoutCases) {
        SCOPED_TRACE("side " + std::to_string(c.side) + (c.expansion ? " expansion" : ""));
        const Bytes bytes = pudgen::makeMap(mapSpec(c.side, c.expansion));
        const std::size_t n = static_cast<std::size_t>(c.side);

        const std::vector<Section> list = sections(bytes);
        const std::vector<std::pair<std::string, std::size_t>> expected = {
            {"TYPE", 16}, {"VER ", 2}, {"DESC", 32}, {"OWNR", 16}, {c.expansion ? "ERAX" : "ERA ", 2}, {"DIM ", 4},
            {"UDTA", c.expansion ? 5950u : 5696u}, {"UGRD", 782}, {"SIDE", 16}, {"SGLD", 32}, {"SLBR", 32},
            {"SOIL", 32}, {"AIPL", 16}, {"MTXM", 2 * n * n}, {"SQM ", 2 * n * n}, {"OILM", n * n},
            {"REGM", 2 * n * n}};
        ASSERT_EQ(list.size(), expected.size() + 1);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(list[i].name, expected[i].first);
            EXPECT_EQ(list[i].length, expected[i].second) << expected[i].first;
        }
        EXPECT_EQ(list.back().name, "UNIT");
        EXPECT_EQ(list.back().length % 8, 0u);
        EXPECT_GT(list.back().length, 0u);
        EXPECT_EQ(endOf(list), bytes.size());

        EXPECT_EQ(text(bytes, 8, 12), std::string("WAR2 MAP\0\0\x0A\xFF", 12));
        EXPECT_EQ(list[2].offset, std::size_t(DescriptionOffset));
        EXPECT_EQ(text(bytes, 42, 7), std::string("Layout\0", 7));
        EXPECT_EQ(list[4].offset, std::size_t(TerrainOffset));
        EXPECT_EQ(wordAt(bytes, 106), 2);
        EXPECT_EQ(wordAt(bytes, list[5].offset), c.side);
        EXPECT_EQ(wordAt(bytes, list[5].offset + 2), c.side);

        EXPECT_EQ(list[14].offset, c.gridOffset);
        EXPECT_EQ(pudgen::squareCodeOffset(c.side, c.expansion), c.gridOffset);
        if (!c.expansion) {
            EXPECT_EQ(std::size_t(mapGridStart(c.sizeClass)->offset), c.gridOffset);
        }

        EXPECT_EQ(bytes.size(), pudgen::naturalLength(c.side, c.expansion));
        EXPECT_EQ(classifyMapSize(static_cast<std::int32_t>(bytes.size())), c.sizeClass);
    }
}

// What a picture of the grid shows: every kind of square, shores between water and
// land, and units and buildings marked in the high bits.
TEST(MapTerrain, GridHoldsKnownSquaresWithCoastAroundTheWater) {
    const std::set<int> known = {pudgen::square::Land,  pudgen::square::Coast,      pudgen::square::Dirt,
                                 pudgen::square::Water, pudgen::square::Trees,      pudgen::square::RoughCoast,
                                 pudgen::square::Rock,  pudgen::square::Wall};
    const std::uint16_t marks = pudgen::square::UnitMark | pudgen::square::BuildingMark;
    for (int side : {32, 64, 96, 128}) {
        SCOPED_TRACE("side " + std::to_string(side));
        pudgen::MapSpec layout = mapSpec(side);
        layout.water = 30;
        const Bytes bytes = pudgen::makeMap(layout);
        const std::size_t grid = pudgen::squareCodeOffset(side, false);
        auto code = [&](int x, int y) { return wordAt(bytes, grid + 2 * static_cast<std::size_t>(y * side + x)); };

        std::map<int, int> kinds;
        int marked = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const std::uint16_t c = code(x, y);
                EXPECT_EQ(c & ~(0xFF | marks), 0) << x << "," << y;
                ASSERT_TRUE(known.count(c & 0xFF)) << std::hex << c;
                ++kinds[c & 0xFF];
                if (c & marks) ++marked;
                if ((c & 0xFF) != pudgen::square::Water) continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (x + dx < 0 || y + dy < 0 || x + dx >= side || y + dy >= side) continue;
                        const int near = code(x + dx, y + dy) & 0xFF;
                        EXPECT_TRUE(near == pudgen::square::Water || near == pudgen::square::Coast ||
                                    near == pudgen::square::RoughCoast)
                            << "square " << x + dx << "," << y + dy << " beside water is " << near;
                    }
            }
        for (int kind : {pudgen::square::Land, pudgen::square::Coast, pudgen::square::Dirt, pudgen::square::Water,
                         pudgen::square::Trees, pudgen::square::Rock})
            EXPECT_GT(kinds[kind], 0) << "no square of kind " << kind;
        EXPECT_GT(marked, 0);
        EXPECT_LT(marked, side * side / 20);
        const double water = kinds[pudgen::square::Water] / double(side * side);
        EXPECT_GT(water, 0.15);
        EXPECT_LT(water, 0.40);
    }
    pudgen::MapSpec dry = mapSpec(64);
    dry.water = 0;
    const Bytes bytes = pudgen::makeMap(dry);
    for (std::size_t i = 0; i < 64 * 64; ++i)
        ASSERT_NE(wordAt(bytes, 14990 + 2 * i) & 0xFF, pudgen::square::Water) << "square " << i;
}

TEST(MapLength, OverrideCutsTheSameMapShortOrPadsItToTheExactLength) {
    struct Case {
        int side;
        std::size_t length;
    };
    const Case cases[] = {{32, 13'000}, {32, 12'999}, {32, 20'999},  {32, 200'999}, {64, 64'999},
                          {96, 69'000}, {128, 118'000}, {128, 200'999}, {64, 107},   {64, 106},
                          {64, 41},     {64, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("side " + std::to_string(c.side) + " length " + std::to_string(c.length));
        pudgen::MapSpec layout = mapSpec(c.side);
        const Bytes natural = pudgen::makeMap(layout);
        layout.length = c.length;
        const Bytes bytes = pudgen::makeMap(layout);
        ASSERT_EQ(bytes.size(), c.length);
        if (c.length <= natural.size()) {
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), natural.begin()));
            continue;
        }
        // Padded: the same map up to its unit list, which now runs to the end of the file.
        const std::vector<Section> list = sections(bytes);
        ASSERT_EQ(list.back().name, "UNIT");
        EXPECT_EQ(endOf(list), c.length);
        const std::size_t unitHeader = list.back().offset - 8;
        EXPECT_EQ(unitHeader, sections(natural).back().offset - 8);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(unitHeader), natural.begin()));
    }
}

TEST(MapDescription, BytesAreWrittenVerbatimAndZeroPadded) {
    pudgen::MapSpec layout = mapSpec(32);
    const std::string raw("\0Two\x07\x08\n\r\x1bisles", 13);
    layout.description = raw;
    layout.terrain = 7;
    Bytes bytes = pudgen::makeMap(layout);
    EXPECT_EQ(text(bytes, 42, 13), raw);
    EXPECT_EQ(text(bytes, 55, 19), std::string(19, '\0'));
    EXPECT_EQ(bytes[106], 7);
    EXPECT_EQ(bytes[107], 0);

    // A longer text fills the 32-byte field and goes no further.
    layout.description = std::string(40, 'x');
    bytes = pudgen::makeMap(layout);
    EXPECT_EQ(text(bytes, 42, 32), std::string(32, 'x'));
    EXPECT_EQ(text(bytes, 74, 4), "OWNR");
}

TEST(MapGeneration, IsDeterministicAndFollowsTheSeed) {
    const TempDir dir;
    pudgen::MapSpec layout = mapSpec(64);
    const Bytes first = pudgen::makeMap(layout);
    EXPECT_EQ(pudgen::makeMap(layout), first);
    pudgen::writeMap(dir / "A.PUD", layout);
    EXPECT_EQ(fileBytes(dir / "A.PUD"), first);

    layout.seed = 8;
    const Bytes other = pudgen::makeMap(layout);
    const auto grid = static_cast<std::ptrdiff_t>(pudgen::squareCodeOffset(64, false));
    EXPECT_FALSE(std::equal(first.begin() + grid, first.begin() + grid + 2 * 64 * 64, other.begin() + grid));

    layout.side = 48;
    EXPECT_THROW(pudgen::makeMap(layout), std::invalid_argument);
    EXPECT_THROW(pudgen::writeMap(dir / "missing" / "B.PUD", mapSpec(32)), std::runtime_error);
}

bool isMapName(const std::string& name) {
    if (name.size() < 4) return false;
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::toupper(c); });
    return extension == ".PUD";
}

std::string baseOf(const std::string& name) { return name.substr(0, name.rfind('.')); }

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

std::map<std::string, std::string> folderFiles(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files[entry.path().filename().string()] = readFile(entry.path());
    return files;
}

TEST(DemoFolder, HoldsMapsOfEverySizeAndTerrainWithCompanionsTemplateAndConfiguration) {
    const TempDir dir;
    pudgen::writeDemoFolder(dir / "demo", "/usr/bin/vi");
    const auto files = folderFiles(dir / "demo");

    std::set<std::string> mapBases;
    std::set<int> classes, terrains;
    int expansionMaps = 0, hostNames = 0;
    for (const auto& [name, content] : files) {
        if (!isMapName(name)) continue;
        SCOPED_TRACE(name);
        mapBases.insert(baseOf(name));
        if (name != upper(name) || baseOf(name).size() > 8) ++hostNames;
        const Bytes bytes(content.begin(), content.end());
        ASSERT_GT(bytes.size(), 107u);
        if (const auto sizeClass = classifyMapSize(static_cast<std::int32_t>(bytes.size()))) classes.insert(*sizeClass);
        terrains.insert(bytes[TerrainOffset]);
        if (text(bytes, 98, 4) == "ERAX") ++expansionMaps;
        // A believable description: printable text, then zero bytes to the end of the field.
        const std::string description = text(bytes, 42, 32);
        const std::size_t end = description.find('\0');
        ASSERT_NE(end, std::string::npos);
        EXPECT_GT(end, 0u);
        EXPECT_EQ(description.find_first_not_of('\0', end), std::string::npos);
        for (std::size_t i = 0; i < end; ++i) EXPECT_TRUE(std::isprint(static_cast<unsigned char>(description[i])));
    }
    EXPECT_GE(mapBases.size(), 35u);
    EXPECT_LE(mapBases.size(), 45u);
    EXPECT_EQ(classes, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(terrains, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(expansionMaps, 1);
    EXPECT_GE(hostNames, 2);

    int descriptions = 0, pictures = 0;
    for (const auto& [name, content] : files) {
        const std::string extension = upper(name.substr(name.rfind('.')));
        if (isMapName(name) || name == "TEMPLATE.TXT" || name == "QUORLAN.CFG") continue;
        SCOPED_TRACE(name);
        EXPECT_TRUE(mapBases.count(baseOf(name))) << "companion without its map";
        if (extension == ".TXT") {
            ++descriptions;
            EXPECT_GE(std::count(content.begin(), content.end(), '\n'), 3);
            EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), std::count(content.begin(), content.end(), '\r'));
            EXPECT_EQ(content.substr(content.size() - 2), "\r\n");
        } else {
            EXPECT_TRUE(extension == ".GIF" || extension == ".JPG" || extension == ".PCX") << extension;
            EXPECT_FALSE(content.empty());
            ++pictures;
        }
    }
    EXPECT_GE(descriptions, 5);
    EXPECT_GE(pictures, 5);

    ASSERT_TRUE(files.count("TEMPLATE.TXT"));
    const std::string& form = files.at("TEMPLATE.TXT");
    EXPECT_EQ(form.find("Map name:\r\n"), 0u);
    EXPECT_EQ(std::count(form.begin(), form.end(), '\n'), std::count(form.begin(), form.end(), '\r'));
    EXPECT_EQ(files.at("QUORLAN.CFG"), "/usr/bin/vi\r\n");

    // The same bytes every time; without an editor path there is no configuration.
    pudgen::writeDemoFolder(dir / "again", "");
    auto again = folderFiles(dir / "again");
    EXPECT_FALSE(again.count("QUORLAN.CFG"));
    auto expected = files;
    expected.erase("QUORLAN.CFG");
    EXPECT_TRUE(again == expected);
}

}  // namespace
