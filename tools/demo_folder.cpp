// The demo collection: the kind of folder a WarCraft II player keeps, with maps of every
// size and terrain, some description and picture files beside them, the description
// template and the manager's configuration.
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pudgen.hpp"

namespace pudgen {
namespace {

enum Terrain : std::uint8_t { Forest = 0, Winter = 1, Wasteland = 2, Swamp = 3 };

struct DemoMap {
    std::string_view file;
    std::string_view description;  // at most 31 characters
    int side;
    std::uint8_t terrain;
    int water;                 // per cent
    std::string_view picture;  // companion picture extension, empty for none
    std::string_view notes;    // the description file's notes; empty for no description file
    bool expansion = false;
    std::size_t length = 0;    // 0: as long as the map is
    // Saved by the expansion set's editor: ERA holds the original game's fallback
    // (Wasteland for a swamp), ERAX the terrain, and maybe ALOW after UDTA.
    bool expansionEditor = false;
    bool allowances = false;
};

// Host names as players have them: mostly DOS names, a few saved on other systems.
constexpr DemoMap DemoMaps[] = {
    {"DUEL.PUD", "Duel - one on one", 32, Forest, 10, "", "Small and quick. Gold is short, expand early."},
    {"KNOLL.PUD", "Windy Knoll (1v1)", 32, Winter, 5, "", ""},
    {"TINYISLE.PUD", "Tiny Isle, 2 players", 32, Forest, 55, ".GIF", "Two islands and a strait. Oil rigs decide it."},
    {"RUSH.PUD", "Peasant rush practice", 32, Wasteland, 0, "", ""},
    {"MARSH.PUD", "Marsh of the Fallen", 32, Swamp, 20, "", ""},
    {"FROZEN.PUD", "Frozen Pass", 32, Winter, 15, "", "One pass through the mountains.\r\nHold it and you win."},
    {"POND.PUD", "Two towns and a pond", 32, Forest, 25, "", ""},
    {"CANYON.PUD", "Red Canyon 1v1", 32, Wasteland, 3, ".PCX", ""},
    {"garden.pud", "Garden of Stones", 32, Forest, 12, ".gif", "Lots of trees, little room. Made on my laptop."},
    {"COVE.PUD", "Smugglers' Cove", 32, Swamp, 40, "", ""},

    {"ISLANDS.PUD", "Islands, 4 players, much oil", 64, Forest, 60, ".GIF",
     "Every player starts on an island of his own.\r\nBuild a shipyard early: the oil is all at sea."},
    {"(2)east-west-conflict.pud", "East-West Conflict (2 players)", 64, Forest, 30, "",
     "East against west across the river.\r\nBridges of land in the north and the south."},
    {"CROSSING.PUD", "River Crossing 2v2", 64, Winter, 25, "", ""},
    {"HIGHLAND.PUD", "Highlands of Lordaeron", 64, Forest, 10, ".PCX", ""},
    {"BADLANDS.PUD", "The Badlands - 4 player FFA", 64, Wasteland, 5, "", "Free for all. No allies, no mercy."},
    {"DARKMIRE.PUD", "Darkmire Swamp", 64, Swamp, 30, "", ""},
    {"GLACIER.PUD", "Glacier Bay", 64, Winter, 45, ".JPG", ""},
    {"FORTRESS.PUD", "Fortress Walls 2v2", 64, Forest, 15, "", ""},
    {"AMBUSH.PUD", "Ambush in the Hills", 64, Forest, 8, "", ""},
    {"OASIS.PUD", "Oasis (4 players)", 64, Wasteland, 12, "", "Water in the middle, gold at the edges."},
    {"BOGS.PUD", "Bogs and Bridges", 64, Swamp, 35, ".GIF", ""},
    {"LAKES.PUD", "Land of a Thousand Lakes", 64, Forest, 35, "", "Lots of small lakes. Transports are useless."},

    {"CONTINEN.PUD", "Two Continents 3v3", 96, Forest, 45, "", "Three players on each continent.\r\nTeams by side."},
    {"ICEFLOE.PUD", "Ice Floes, 6 players", 96, Winter, 55, ".GIF", ""},
    {"ASHES.PUD", "Ashes of the Old Kingdom", 96, Wasteland, 10, "", "Ruins everywhere. Rich gold mines in the centre."},
    {"DEADMRSH.PUD", "Dead Marsh", 96, Swamp, 25, "", "", false, 0, true},
    {"ARCHIPEL.PUD", "Archipelago", 96, Forest, 62, ".PCX", ""},
    {"RIVERS.PUD", "Rivers of Blood", 96, Forest, 20, "", "Rivers cut the land in six.\r\nBest played with 3 against 3."},
    {"SNOWFALL.PUD", "Snowfall 6 player FFA", 96, Winter, 15, "", ""},
    {"ARENA.PUD", "The Arena - no rush 10 min", 96, Wasteland, 5, "", ""},
    {"Map1.PUD", "My first map", 96, Swamp, 30, "", ""},

    {"(8)the-great-war.pud", "The Great War - 8 players", 128, Forest, 30, "",
     "Eight players, four a side.\r\nLong games: plenty of gold for everybody."},
    {"MAELSTRM.PUD", "Maelstrom", 128, Forest, 55, ".GIF", "A whirl of islands. Naval map."},
    {"TUNDRA.PUD", "Endless Tundra 4v4", 128, Winter, 10, "", ""},
    {"WASTES.PUD", "Burning Wastes 4v4", 128, Wasteland, 8, ".JPG", ""},
    {"SWAMPS.PUD", "Swamps of Sorrow", 128, Swamp, 35, "", "Slow and wet. Air units rule.", false, 0, true, true},
    {"BIGISLE.PUD", "Big Island, 8 players", 128, Forest, 45, "", "", false, 0, false, true},
    {"HORDE.PUD", "Rise of the Horde", 128, Wasteland, 20, ".PCX", ""},
    {"KINGDOMS.PUD", "Eight Kingdoms", 128, Forest, 20, "", ""},

    // Saved by the expansion set's editor, with a long unit list: its size lies in no band.
    {"PORTAL.PUD", "Beyond the Dark Portal", 32, Swamp, 20, "", "Needs the expansion set.", true, 21'417},
};

constexpr std::array<std::string_view, 4> TerrainWords = {"Forest", "Winter", "Wasteland", "Swamp"};
constexpr std::array<std::string_view, 5> Authors = {"Gareth M.", "Orcslayer", "K. Brandt", "Zug Zug", "Jaina F."};

// Seeds from the names, so that a map keeps its picture when the table is reordered.
std::uint32_t seedOf(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    return h;
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.string().c_str(), "wb"), &std::fclose);
    if (!file) throw std::runtime_error("cannot create " + path.string());
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    if (!written || std::fclose(file.release()) != 0) throw std::runtime_error("cannot write " + path.string());
}

std::string companionName(std::string_view mapFile, std::string_view extension) {
    const auto base = mapFile.substr(0, mapFile.rfind('.'));
    return std::string(base) + std::string(extension);
}

// The description file, in the form of TEMPLATE.TXT.
std::string descriptionText(const DemoMap& map, std::size_t index) {
    std::string text;
    text += "Map name: " + std::string(map.description) + "\r\n";
    text += "Players: " + std::to_string(map.side / 16) + "\r\n";
    text += "Terrain: " + std::string(TerrainWords[map.terrain]) + ", " + std::to_string(map.side) + "x" +
            std::to_string(map.side) + "\r\n";
    text += "Author: " + std::string(Authors[index % Authors.size()]) + "\r\n";
    text += "Notes: " + std::string(map.notes) + "\r\n";
    return text;
}

// Small picture files; only their presence counts, but they open in a viewer.
std::string pictureBytes(std::string_view extension) {
    if (extension == ".GIF" || extension == ".gif")  // 1 x 1, two colours
        return std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF"
                           "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                           35);
    if (extension == ".JPG" || extension == ".jpg")  // JFIF header, no image data
        return std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9", 22);
    // PCX: 1 x 1, 8 bits, one run-length byte pair, an all-black palette.
    std::string pcx(128, '\0');
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    pcx[12] = pcx[14] = 72;  // dots per inch
    pcx[65] = 1;             // planes
    pcx[66] = 2;             // bytes per line
    pcx[68] = 1;             // colour palette
    pcx += std::string("\xC2\x00", 2);
    pcx += '\x0C';
    pcx += std::string(768, '\0');
    return pcx;
}

constexpr std::string_view TemplateText =
    "Map name:\r\n"
    "Players:\r\n"
    "Terrain:\r\n"
    "Author:\r\n"
    "Notes:\r\n";

}  // namespace

void writeDemoFolder(const std::filesystem::path& dir, const std::string& editorPath) {
    std::filesystem::create_directories(dir);
    std::size_t index = 0;
    for (const DemoMap& demo : DemoMaps) {
        MapSpec mapSpec;
        mapSpec.description = std::string(demo.description);
        mapSpec.terrain = demo.terrain;
        mapSpec.side = demo.side;
        mapSpec.expansion = demo.expansion;
        mapSpec.eraxAfterEra = demo.expansionEditor;
        mapSpec.allowances = demo.allowances;
        if (demo.length) mapSpec.length = demo.length;
        mapSpec.seed = seedOf(demo.file);
        mapSpec.water = demo.water;
        writeMap(dir / std::string(demo.file), mapSpec);
        const bool lowerCase = demo.file.back() == 'd';
        if (!demo.notes.empty())
            writeFile(dir / companionName(demo.file, lowerCase ? ".txt" : ".TXT"), descriptionText(demo, index));
        if (!demo.picture.empty()) writeFile(dir / companionName(demo.file, demo.picture), pictureBytes(demo.picture));
        ++index;
    }
    writeFile(dir / "TEMPLATE.TXT", TemplateText);
    if (!editorPath.empty()) writeFile(dir / "QUORLAN.CFG", editorPath + "\r\n");
}

}  // namespace pudgen
