// The command loop: the keys it binds, how the highlight and the first row move, and
// the reload command, run in-process with the headless display over sample folders.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "catalogue.hpp"
#include "commandloop.hpp"
#include "commands.hpp"
#include "mainscreen.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"
#include "pudgen.hpp"
#include "support/headless_run.hpp"

using namespace testing_support;
namespace scan = platform::scan;

namespace {

struct Position {
    int top;
    int selected;
    bool operator==(const Position&) const = default;
};

void PrintTo(const Position& p, std::ostream* os) { *os << "(top " << p.top << ", selected " << p.selected << ")"; }

Position press(std::int32_t count, Position from, std::uint8_t scanCode) {
    resetManagerState();
    catalogue.count = count;
    catalogue.top = static_cast<std::uint16_t>(from.top);
    catalogue.selected = static_cast<std::uint16_t>(from.selected);
    const Command command = extendedKeyCommand(scanCode);
    EXPECT_NE(command, nullptr);
    if (command) command();
    return {catalogue.top, catalogue.selected};
}

TEST(Navigation, StepsAndPagesStayInTheCatalogueAndMoveTheWindow) {
    const struct {
        std::int32_t count;
        Position from;
        std::uint8_t key;
        Position to;
    } cases[] = {
        {100, {59, 79}, scan::PgDn, {79, 99}},    // from count - 21: count - 1, on the last row
        {100, {60, 80}, scan::PgDn, {80, 100}},   // from count - 20: count
        {100, {80, 95}, scan::PgDn, {80, 100}},   // higher still: count, window already there
        {100, {80, 100}, scan::PgDn, {80, 100}},  // at the end: nothing
        {100, {1, 5}, scan::PgDn, {5, 25}},       // leaves the window: it ends on the highlight
        {100, {1, 1}, scan::PgDn, {1, 21}},       // stays in the window: no scroll
        {5, {1, 1}, scan::PgDn, {1, 5}},          // count - 20 is negative: compared on 32 bits
        {21, {1, 1}, scan::PgDn, {1, 21}},
        {22, {1, 1}, scan::PgDn, {1, 21}},
        {22, {1, 21}, scan::PgDn, {2, 22}},
        {100, {1, 20}, scan::PgUp, {1, 1}},
        {100, {1, 21}, scan::PgUp, {1, 1}},
        {100, {2, 22}, scan::PgUp, {2, 2}},
        {100, {22, 22}, scan::PgUp, {2, 2}},      // leaves the window: it starts on the highlight
        {100, {40, 50}, scan::PgUp, {30, 30}},
        {100, {20, 40}, scan::PgUp, {20, 20}},    // stays in the window: no scroll
        {100, {1, 1}, scan::PgUp, {1, 1}},
        {100, {1, 21}, scan::Down, {2, 22}},      // the last visible row scrolls by one
        {100, {1, 20}, scan::Down, {1, 21}},
        {5, {1, 5}, scan::Down, {1, 5}},          // the last entry: nothing
        {1, {1, 1}, scan::Down, {1, 1}},
        {100, {10, 10}, scan::Up, {9, 9}},        // the first visible row scrolls by one
        {100, {10, 15}, scan::Up, {10, 14}},
        {100, {1, 1}, scan::Up, {1, 1}},          // no wrap at either end
        {1000, {980, 1000}, scan::Down, {980, 1000}},
        {1000, {979, 999}, scan::PgDn, {980, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << ", scan " << int(c.key) << " from "
                                        << testing::PrintToString(c.from));
        EXPECT_EQ(press(c.count, c.from, c.key), c.to);
    }
}

TEST(Navigation, FiftyPagesDownReachTheEndOfAThousandAndKeepTheWindow) {
    resetManagerState();
    catalogue.count = 1000;
    catalogue.top = catalogue.selected = 1;
    for (int i = 0; i < 50; ++i) {
        pageDown();
        ASSERT_LE(catalogue.top, catalogue.selected);
        ASSERT_LE(catalogue.selected, catalogue.top + 20);
        ASSERT_LE(catalogue.selected, 1000);
    }
    EXPECT_EQ(catalogue.selected, 1000);
    EXPECT_EQ(catalogue.top, 980);
    for (int i = 0; i < 50; ++i) pageUp();
    EXPECT_EQ(catalogue.selected, 1);
    EXPECT_EQ(catalogue.top, 1);
}

// Every code of both branches: the five extended keys, the ten plain ones in either
// case, and nothing else. Scan codes and characters never meet (Del 83 is S, Down 80
// is P).
TEST(KeyBindings, EachCodeOfBothBranches) {
    const std::map<int, Command> plain{{13, viewDescription}, {'D', editDescription}, {8, eraseDescription},
                                       {'E', runMapEditor},  {'S', searchCatalogue}, {'P', printDirectory},
                                       {'V', showMapPicture}, {'G', runGraphicalMode}, {'R', reloadCatalogue}};
    const std::map<int, Command> extended{{72, moveUp}, {73, pageUp}, {80, moveDown}, {81, pageDown}, {83, eraseMapFile}};
    for (int code = 0; code <= 255; ++code) {
        SCOPED_TRACE(code);
        const auto key = static_cast<std::uint8_t>(code);
        const int upper = code >= 'a' && code <= 'z' ? code - 32 : code;
        EXPECT_EQ(upperCaseKey(key), upper);
        const Command bound = plainKeyCommand(upperCaseKey(key));
        if (upper == 27) {
            EXPECT_NE(bound, nullptr) << "Esc quits";
            for (const auto& [c, command] : plain) EXPECT_NE(bound, command);
        } else if (plain.count(upper)) {
            EXPECT_EQ(bound, plain.at(upper));
        } else {
            EXPECT_EQ(bound, nullptr);
        }
        const auto ext = extended.find(code);
        EXPECT_EQ(extendedKeyCommand(key), ext == extended.end() ? nullptr : ext->second);
    }
}

void writeMaps(const TempDir& dir, int count, int from = 1) {
    for (int i = from; i < from + count; ++i) {
        char name[sizeof "MAP-2147483648.PUD"];  // room for any int
        std::snprintf(name, sizeof name, "MAP%03d.PUD", i);
        pudgen::MapSpec mapSpec;
        mapSpec.side = 32;
        mapSpec.description = "Map " + std::to_string(i);
        mapSpec.seed = static_cast<std::uint32_t>(i);
        pudgen::writeMap(dir / name, mapSpec);
    }
}

std::string counterOf(const std::string& screen) {
    // Row 25 of a text snapshot; its counter is in columns 2-10 (ASCII there).
    std::size_t start = 0;
    for (int row = 1; row < 25; ++row) start = screen.find('\n', start) + 1;
    return screen.substr(start + 1, 9);
}

class CommandLoopTest : public ::testing::Test {
protected:
    void SetUp() override { writeFile(folder / "QUORLAN.CFG", "/bin/true\r\n"); }
    HeadlessRun runLoop(const std::string& keys) {
        return runHeadless(folder.path(), keys, snaps.path() / "run", [] {
            resetManagerState();
            startup();
            commandLoop();
        });
    }
    TempDir folder;
    TempDir snaps;
};

TEST_F(CommandLoopTest, OtherKeysDoNothingAndLowerCaseActsLikeUpperCase) {
    writeMaps(folder, 30);
    // Each snapshot is taken when a key code is read, so snapshot n shows the screen
    // that the key read n answers.
    const auto run = runLoop("Down Down F1 Alt-S Alt-P Left Right Home End Ins key:0+key:99 x Tab Esc");
    EXPECT_EQ(run.exitCode, 0);
    std::string blank;
    for (int row = 0; row < 25; ++row) blank += std::string(80, ' ') + "\n";
    EXPECT_EQ(run.finalText(), blank) << "Esc leaves a cleared text screen";
    // Loading pause, then the main screen at every key read: 2 codes for each of the
    // 11 extended keys, one for x, Tab and Esc.
    ASSERT_EQ(run.snapshotCount(), 1 + 2 * 11 + 3);
    EXPECT_EQ(counterOf(run.snapshotText(2)), "   1/  30");
    EXPECT_EQ(counterOf(run.snapshotText(6)), "   3/  30");
    const std::string afterDowns = run.snapshotText(6);
    for (int n = 7; n <= run.snapshotCount(); ++n) EXPECT_EQ(run.snapshotText(n), afterDowns) << "snapshot " << n;

    // r reloads as R does: the reload message heads the cleared screen of its pause.
    const auto reload = runLoop("Down r Esc");
    EXPECT_EQ(reload.exitCode, 0);
    ASSERT_EQ(reload.snapshotCount(), 1 + 2 + 1 + 1 + 1);
    EXPECT_EQ(reload.snapshotText(5).substr(0, 27), "Re-loading pud information:");
    EXPECT_EQ(reload.snapshotText(6), reload.snapshotText(4)) << "the same entry stays highlighted";
}

// The reload runs inside a program body; `between` changes the folder after the first
// drawing. The screens before and after are given back.
class ReloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(folder / "QUORLAN.CFG", "/bin/true\r\n");
        writeMaps(folder, 30);
    }
    HeadlessRun reload(Position at, const std::function<void()>& between) {
        return runHeadless(folder.path(), "", snaps.path() / "run", [&] {
            resetManagerState();
            startup();
            platform::console().setVideoMode(platform::TextMode);
            restoreMainScreen();
            catalogue.top = static_cast<std::uint16_t>(at.top);
            catalogue.selected = static_cast<std::uint16_t>(at.selected);
            drawList();
            before = platform::console().memory();
            between();
            reloadCatalogue();
            drawList();
            after = platform::console().memory();
        });
    }
    Position position() const { return {catalogue.top, catalogue.selected}; }
    void removeMaps(int from, int to) {
        for (int i = from; i <= to; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "MAP%03d.PUD", i);
            std::filesystem::remove(folder / name);
        }
    }
    TempDir folder;
    TempDir snaps;
    platform::TextMemory before{};
    platform::TextMemory after{};
};

TEST_F(ReloadTest, UnchangedFolderKeepsTheHighlightedRowAndTheFirstRow) {
    // A search can leave the window short of the end (top 25 of 30): a reload keeps it.
    for (const Position at : {Position{10, 29}, Position{25, 30}, Position{1, 1}}) {
        SCOPED_TRACE(testing::PrintToString(at));
        const auto run = reload(at, [] {});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(position(), at);
        EXPECT_EQ(after, before);
    }
}

TEST_F(ReloadTest, ShrunkenFolderBringsTheHighlightBackIntoTheCatalogue) {
    const struct {
        Position at;
        int removeFrom, removeTo;
        Position to;
    } cases[] = {
        {{10, 29}, 13, 30, {10, 12}},  // selected past the end: the last entry, window kept
        {{10, 29}, 6, 30, {5, 5}},     // top past the end too: both on the last entry
        {{10, 15}, 21, 30, {10, 15}},  // still inside: nothing moves
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.at));
        writeMaps(folder, 30);
        const auto run = reload(c.at, [&] { removeMaps(c.removeFrom, c.removeTo); });
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(position(), c.to);
        EXPECT_EQ(catalogue.count, c.removeFrom - 1);
        const int highlighted = c.to.selected - c.to.top + 3;
        EXPECT_EQ(after[platform::cellOffset(2, highlighted) + 1], 0x4F);
        EXPECT_EQ(after[platform::cellOffset(79, c.to.selected * 20 / catalogue.count + 3)], 0xDB);
    }
}

TEST_F(ReloadTest, EmptiedFolderEndsWithCodeOneAndTheMessage) {
    const auto run = reload({10, 29}, [&] { removeMaps(1, 30); });
    EXPECT_EQ(run.exitCode, 1);
    const std::string screen = run.finalText();
    EXPECT_EQ(screen.substr(0, 27), "Re-loading pud information:");
    EXPECT_NE(screen.find("Loaded 0 PUD files."), std::string::npos) << screen;
    EXPECT_NE(screen.find("\nThere are no PUD files in this directory." + std::string(39, ' ') + "\n"), std::string::npos)
        << screen;
}

}  // namespace
