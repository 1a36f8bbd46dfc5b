// The built quorlan on its main screen: the list as a user sees it while moving the
// highlight, and the way out with Esc.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pudgen.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"
#include "support/text_lines.hpp"

using namespace testing_support;

namespace {

std::string snapshotName(int n, const char* extension) {
    char name[24];
    std::snprintf(name, sizeof name, "%04d.%s", n, extension);
    return name;
}

TEST(QuorlanMainScreen, DownDownEscMovesTheHighlightAndEndsWithACleanScreen) {
    TempDir folder;
    TempDir work;
    writeFile(folder / "QUORLAN.CFG", "/bin/true\r\n");
    const struct {
        const char* name;
        const char* description;
        std::uint8_t terrain;
        int side;
    } maps[] = {
        {"garden.pud", "Garden of war", 0, 32},
        {"Ice.PUD", "Frozen lakes", 1, 64},
        {"ASH.PUD", "Ash and rock", 2, 96},
        {"bog.pud", "The bog", 3, 128},
    };
    for (const auto& m : maps) {
        pudgen::MapSpec mapSpec;
        mapSpec.description = m.description;
        mapSpec.terrain = m.terrain;
        mapSpec.side = m.side;
        pudgen::writeMap(folder / m.name, mapSpec);
    }
    writeFile(folder / "ice.txt", "Notes\r\n");
    writeFile(folder / "BOG.GIF", "GIF89a");

    writeFile(work / "keys", "Down Down Esc");
    const auto snaps = work / "snaps";
    const auto result = runBinary(QUORLAN_BIN, {}, folder.path(),
                                  {{"QUORLAN_DISPLAY", "headless"},
                                   {"QUORLAN_KEYS", (work / "keys").string()},
                                   {"QUORLAN_SNAPSHOTS", snaps.string()}});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    // Snapshot 1 is the loading pause; then one per key code read: Down is two codes.
    const std::string first = readFile(snaps / snapshotName(2, "txt"));
    const std::string last = readFile(snaps / snapshotName(6, "txt"));
    ASSERT_FALSE(last.empty());
    EXPECT_FALSE(std::filesystem::exists(snaps / snapshotName(7, "txt")));

    const auto rows = lines(last);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], "  Up/Down/PgUp/PgDn=Select  Del=Erase  E=Edit  P=Print List  G=Graphical Mode   ");
    EXPECT_EQ(rows[1], "┌─Filename─────Description───────────────────Terrain───Size─────────────────DI─┐");
    // Sorted by name; marks from the companions whatever their case. The thumb of entry
    // 3 of 4 stands in row 3 x 20 div 4 + 3 = 18.
    auto listRow = [](std::string name, std::string description, const std::string& terrainAndSize,
                      const std::string& marks) {
        name.resize(13, ' ');
        description.resize(31, ' ');
        return "│" + name + description + terrainAndSize + std::string(13, ' ') + marks + "▒│";
    };
    EXPECT_EQ(rows[2], listRow("ASH.PUD", "Ash and rock", "Wasteland 96x96   ", "  "));
    EXPECT_EQ(rows[3], listRow("BOG.PUD", "The bog", "Swampland 128x128 ", " I"));
    EXPECT_EQ(rows[4], listRow("GARDEN.PUD", "Garden of war", "Forest    32x32   ", "  "));
    EXPECT_EQ(rows[5], listRow("ICE.PUD", "Frozen lakes", "Winter    64x64   ", "D "));
    for (int row = 7; row <= 23; ++row)
        EXPECT_EQ(rows[static_cast<std::size_t>(row - 1)], "│" + std::string(77, ' ') + (row == 18 ? "█" : "▒") + "│")
            << "row " << row;
    EXPECT_EQ(rows[23], "└" + [] {
        std::string line;
        for (int i = 0; i < 78; ++i) line += "─";
        return line;
    }() + "┘");
    EXPECT_EQ(rows[24], "    3/   4 Enter/D/Backspace=View/Edit/Erase Description  R=Reload  ESC=Quit    ");
    EXPECT_NE(first, last);
    EXPECT_NE(first.find("    1/   4 "), std::string::npos);

    // The highlight is the third row, in white on red, the rest of the list white on blue.
    const std::string screen = readFile(snaps / snapshotName(6, "scr"));
    ASSERT_EQ(screen.size(), 4000u);
    for (int row = 3; row <= 6; ++row) {
        const auto attr = static_cast<unsigned char>(screen[static_cast<std::size_t>(160 * (row - 1) + 2 * 1 + 1)]);
        EXPECT_EQ(attr, row == 5 ? 0x4F : 0x1F) << "row " << row;
    }

    // Esc sets text mode 3 again: the user is left a cleared screen.
    std::string blank;
    for (int row = 0; row < 25; ++row) blank += std::string(80, ' ') + "\n";
    EXPECT_EQ(readFile(snaps / "final.txt"), blank);
}

}  // namespace
