// The directory printout (P) run in-process over a catalogue set up directly: the
// answers to its question, the progress figures it writes on the screen, and a
// printer that cannot be opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "catalogue.hpp"
#include "commands.hpp"
#include "mainscreen_image.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/presentation/services.hpp"
#include "support/headless_run.hpp"
#include "support/scoped_env.hpp"
#include "support/screen_rows.hpp"

using namespace testing_support;

namespace {

const std::string Question = "Are you sure you wish to print the PUD directory? (Y/[N])";

std::string rowText(int row) {
    std::string text;
    for (int col = 1; col <= platform::Columns; ++col) text += static_cast<char>(platform::console().charAt(col, row));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Each row as it stands when it is cleared to its end (how the progress figure is
// written), and the top three rows at the first such moment.
class ClearedRows : public platform::ConsoleStream {
public:
    void glyph(std::uint8_t, std::uint8_t) override {}
    void bell() override {}
    void moved(int, int, int, int, bool) override {}
    void clearedToEndOfLine() override {
        const int row = platform::console().whereY();
        if (rows.empty())
            for (int r = 1; r <= 3; ++r) topRowsAtFirst.push_back(rowText(r));
        rows.emplace_back(row, rowText(row));
    }
    void clearedScreen() override {}
    void videoModeSet(int) override {}

    std::vector<std::pair<int, std::string>> rows;
    std::vector<std::string> topRowsAtFirst;
};

class Printout : public ::testing::Test {
protected:
    // Entries MAP0001.PUD .. with plain fields; the listing's layout is checked through
    // the built program over real map files.
    static void fill(int count) {
        resetManagerState();
        for (int i = 1; i <= count; ++i) {
            char name[sizeof "MAP-2147483648.PUD"];
            std::snprintf(name, sizeof name, "MAP%04d.PUD", i);
            MapEntry& entry = catalogue.entries[static_cast<std::size_t>(i)];
            entry.name.assign(name);
            entry.name.padTo(13);
            entry.description.assign("A map");
            entry.description.setLength(31);
        }
        catalogue.count = count;
        catalogue.top = 1;
        catalogue.selected = 1;
    }

    // Runs the printout over `count` entries with `keys`, then reads one more key code:
    // what the printout left for the command loop.
    HeadlessRun print(const std::string& keys, int count = 3) {
        return runHeadless(folder.path(), keys, work / "snaps", [&, count] {
            fill(count);
            platform::console().setStream(&cleared);
            printDirectory();
            platform::console().setStream(nullptr);
            screenAfter = platform::console().memory();
            cursorAfter = {platform::console().whereX(), platform::console().whereY()};
            nextKey = platform::readKey();
        });
    }

    // The progress figures written, in order, with the rows they stood on.
    std::vector<int> figures() const {
        std::vector<int> numbers;
        for (const auto& [row, text] : cleared.rows) {
            EXPECT_EQ(row, 3) << text;
            EXPECT_EQ(text.size(), 13u) << '"' << text << '"';
            EXPECT_EQ(text.substr(3), "% complete") << text;
            numbers.push_back(std::stoi(text.substr(0, 3)));
        }
        return numbers;
    }

    std::string printed() const { return readFile(printer); }

    TempDir folder;
    TempDir work;
    std::filesystem::path printer = work / "prn";
    ScopedEnv prn{"QUORLAN_PRN", printer.string()};
    ScopedEnv date{"SOURCE_DATE_EPOCH", "826200000"};  // 7 March 1996

    ClearedRows cleared;
    platform::TextMemory screenAfter{};
    std::pair<int, int> cursorAfter;
    int nextKey = -1;
};

TEST_F(Printout, OnlyYesPrintsAndAnyOtherKeyLeavesThePrinterAndTheNextKeyAlone) {
    const struct {
        const char* name;
        const char* keys;
        bool prints;
        int nextKey;
    } cases[] = {
        {"y", "y x", true, 'x'},
        {"Y", "Y x", true, 'x'},
        {"n", "n x", false, 'x'},
        {"N", "N x", false, 'x'},
        {"Enter", "Enter x", false, 'x'},
        {"Esc", "Esc x", false, 'x'},
        {"Space", "Space x", false, 'x'},
        // An extended key reads as 0 here; its scan code stays for the next read.
        {"Up", "Up x", false, platform::scan::Up},
        {"Alt-Y", "Alt-Y x", false, platform::altLetterScanCode('Y')},
        {"Del", "Del x", false, platform::scan::Del},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(printer);
        cleared = ClearedRows{};
        ASSERT_EQ(print(c.keys).exitCode, 0);
        EXPECT_EQ(nextKey, c.nextKey);
        EXPECT_EQ(screenAfter, MainScreenImage) << "the main screen is back";
        if (c.prints) {
            const std::string text = printed();
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 3 + 1);
        } else {
            EXPECT_FALSE(std::filesystem::exists(printer)) << "the printer was opened";
            EXPECT_TRUE(cleared.rows.empty());
            // Declined at once: no line end after the question.
            EXPECT_EQ(cursorAfter, std::make_pair(static_cast<int>(Question.size()) + 1, 1));
        }
    }
}

TEST_F(Printout, OneEntryShowsAHundredPerCentOnceUnderPrinting) {
    ASSERT_EQ(print("y x", 1).exitCode, 0);
    EXPECT_EQ(cleared.topRowsAtFirst, (std::vector<std::string>{Question, "Printing...", "100% complete"}));
    EXPECT_EQ(figures(), std::vector<int>{100});
    EXPECT_EQ(cursorAfter.second, 4) << "a line end after the last figure";
    const std::string dashes(79, '-');
    EXPECT_EQ(printed(), dashes + "\r\n PUD Directory Listing as of 3-7-1996\r\n" + dashes + "\r\n" +
                             "MAP0001.PUD  A map" + std::string(26, '\0') + "Forest    32x32         " + "  \r\n" +
                             "\f\r\n");
}

TEST_F(Printout, AFullCatalogueCountsFromZeroToAHundredOverAThousandLines) {
    ASSERT_EQ(print("Y x", MaxEntries).exitCode, 0);
    const std::vector<int> shown = figures();
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(MaxEntries)) << "one figure before each entry";
    for (int i = 1; i <= MaxEntries; ++i) EXPECT_EQ(shown[static_cast<std::size_t>(i - 1)], i * 100 / MaxEntries) << i;
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 100);

    const std::string text = printed();
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(lines.size(), 3u + MaxEntries + 1u);
    EXPECT_EQ(lines[3].substr(0, 13), "MAP0001.PUD  ");
    EXPECT_EQ(lines[3 + MaxEntries - 1].substr(0, 13), "MAP1000.PUD  ");
    for (std::size_t i = 3; i < 3 + MaxEntries; ++i) ASSERT_EQ(lines[i].size(), 70u) << "line " << i + 1;
    EXPECT_EQ(lines.back(), "\f");
}

TEST_F(Printout, WithoutAPrinterItSaysSoWaitsForAKeyAndPrintsNothing) {
    ScopedEnv noFile("QUORLAN_PRN", std::nullopt);
    ScopedEnv noScheduler("CUPS_SERVER", (work.path() / "no-scheduler.sock").string());
    const auto run = print("y Space x");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(nextKey, 'x') << "one key taken after the message";
    EXPECT_TRUE(cleared.rows.empty()) << "no progress";
    // The snapshot at the key read after the question shows the message.
    EXPECT_EQ(screenRows(run.snapshotText(2)),
              (std::vector<std::string>{Question, "Could not establish connection with the printer. Make sure it is",
                                        "on and set up properly, then try again.", "Press a key:"}));
    EXPECT_EQ(screenAfter, MainScreenImage);
    EXPECT_FALSE(std::filesystem::exists(printer));
}

}  // namespace
