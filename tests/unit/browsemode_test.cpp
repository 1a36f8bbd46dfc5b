// The graphical browse mode: how the selection and the window move, which keys leave,
// and drawing cut short by keys typed ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue.hpp"
#include "commands.hpp"
#include "platform/pc/vga.hpp"
#include "platform/presentation/services.hpp"
#include "pudgen.hpp"
#include "support/headless_run.hpp"

using namespace testing_support;

namespace {

struct Browse {
    int exitCode = 0;
    int top = 0, selected = 0;
    std::vector<platform::Frame> frames;  // one per key code read
};

// Browses a catalogue of `count` entries, all of them one map of `side` squares, from
// the given position; after the browse mode returns, the next key read must find the
// script used up (exit code 255), so a key that left too early shows.
Browse browse(int count, int top, int selected, const std::string& keys, int side = 32) {
    TempDir folder, snaps;
    writeFile(folder / "QUORLAN.CFG", "/bin/true\r\n");
    pudgen::MapSpec mapSpec;
    mapSpec.side = side;
    mapSpec.description = "Browsed";
    pudgen::writeMap(folder / "MAP.PUD", mapSpec);
    Browse result;
    const auto run = runHeadless(folder.path(), keys, snaps / "run", [&] {
        resetManagerState();
        startup();
        for (int i = 2; i <= count; ++i) catalogue.entries[static_cast<std::size_t>(i)] = catalogue.entries[1];
        catalogue.count = count;
        catalogue.top = static_cast<std::uint16_t>(top);
        catalogue.selected = static_cast<std::uint16_t>(selected);
        runGraphicalMode();
        result.top = catalogue.top;
        result.selected = catalogue.selected;
        platform::readKey();
    });
    result.exitCode = run.exitCode;
    std::vector<std::filesystem::path> paths;
    for (const auto& e : std::filesystem::directory_iterator(snaps / "run"))
        if (e.path().extension() == ".frame" && e.path().stem() != "final") paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
        platform::Frame f{};
        std::ifstream(p, std::ios::binary).read(reinterpret_cast<char*>(f.data()), f.size());
        result.frames.push_back(f);
    }
    return result;
}

TEST(BrowseMode, SelectionAndWindowMoveAsOnTheMainScreenAndOnlyEscLeaves) {
    const struct {
        const char* what;
        int count, top, selected;
        const char* keys;
        int wantTop, wantSelected;
    } cases[] = {
        {"entering below the first row", 30, 3, 9, "Esc", 3, 3},
        {"Down stops at the last of 5", 5, 1, 1, "Down Down Down Down Down Down Esc", 1, 5},
        {"PgDn with 5 entries", 5, 1, 1, "PgDn Esc", 1, 5},
        {"PgDn once in 1000", 1000, 1, 1, "PgDn Esc", 1, 21},
        {"PgDn twice in 1000", 1000, 1, 1, "PgDn PgDn Esc", 21, 41},
        {"PgUp from 25", 1000, 5, 5, "PgDn PgUp Esc", 5, 5},
        {"Up on the first row scrolls", 1000, 10, 10, "Up Esc", 9, 9},
        {"Up at the first entry", 5, 1, 1, "Up Esc", 1, 1},
        {"other keys only redraw", 30, 1, 1, "Down Enter Del Backspace x G V Left F1 Down Esc", 1, 3},
    };
    for (const auto& c : cases) {
        const Browse b = browse(c.count, c.top, c.selected, c.keys);
        EXPECT_EQ(b.exitCode, 255) << c.what << ": left before the last Esc";
        EXPECT_EQ(b.top, c.wantTop) << c.what;
        EXPECT_EQ(b.selected, c.wantSelected) << c.what;
    }
}

bool anyPixel(const platform::Frame& f, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (f[static_cast<std::size_t>(320 * y + x)] != 0) return true;
    return false;
}

TEST(BrowseMode, FiveEntriesFillRowsTwoToSixAndNothingBelow) {
    const Browse b = browse(5, 1, 1, "Down Esc");
    ASSERT_FALSE(b.frames.empty());
    const auto& last = b.frames.back();
    for (int row = 2; row <= 6; ++row) EXPECT_TRUE(anyPixel(last, 8, 8 * (row - 1), 111, 8 * row - 1)) << row;
    EXPECT_FALSE(anyPixel(last, 0, 48, 190, 191));  // rows 7 to 24 left of the box
}

TEST(BrowseMode, KeysTypedAtOnceAreEachHandledWhileTheDrawingIsCutShort) {
    const Browse b = browse(30, 1, 1, "Down+Down+Down+Down Esc", 128);
    EXPECT_EQ(b.selected, 5);
    EXPECT_EQ(b.top, 1);
    // Reads: pass 1 (0, 80), passes 2..4 with keys waiting (0, 80 each), pass 5 (Esc).
    ASSERT_EQ(b.frames.size(), 9u);
    constexpr int Left = 192, Right = 319, FirstRow = 37, LastRow = 164;
    EXPECT_TRUE(anyPixel(b.frames[0], Left, LastRow, Right, LastRow));  // drawn whole
    for (const int pass : {2, 3, 4}) {
        const auto& f = b.frames[static_cast<std::size_t>(2 * (pass - 1))];
        EXPECT_TRUE(anyPixel(f, Left, FirstRow, Right, FirstRow)) << pass;        // one row at least
        EXPECT_FALSE(anyPixel(f, Left, FirstRow + 1, Right, LastRow)) << pass;  // and no more
        EXPECT_TRUE(anyPixel(f, 32, 192, 279, 199)) << pass;                      // the description still
    }
    EXPECT_TRUE(anyPixel(b.frames[8], Left, LastRow, Right, LastRow));
}

}  // namespace
