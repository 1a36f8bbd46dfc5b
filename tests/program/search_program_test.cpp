// The search through the built quorlan: which entry each typed text selects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/quorlan_session.hpp"

using namespace testing_support;

namespace {

class Search : public ::testing::Test, protected QuorlanSession {
protected:
    void SetUp() override {
        // In catalogue order; descriptions are zero-padded to 31 bytes.
        map("A.PUD", "MY MAP 2");
        map("B.PUD", std::string("MY MAP\0\0\0\0x", 11));
        map("C.PUD", "My Map");
        map("D.PUD", "MY MAP");
        map("E.PUD", "");
        map("F.PUD", "");
        map("G.PUD", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE");  // the whole field
        map("RIVERS.PUD", "Rivers");
    }
    // Runs the keys after moving the selection to entry 2, and gives the entry on the
    // first list row and the counter's selected number afterwards.
    std::pair<std::string, std::string> searchFor(const std::string& keys) {
        EXPECT_EQ(run("Down S " + keys + " Esc").exitCode, 0) << keys;
        const auto shown = rows(screenCount());
        return {listName(shown, 3), shown.at(24).substr(0, 5)};
    }
};

TEST_F(Search, MatchesTheWholeFieldInAnyCase) {
    const struct {
        std::string keys;
        std::string top;       // first list row afterwards
        std::string selected;  // counter
    } cases[] = {
        {"D \"my map\" Enter", "C.PUD        ", "    3"},  // not MY MAP 2, nor MY MAP with a byte after it
        {"d \"My mapXY\" Backspace Backspace Enter", "C.PUD        ", "    3"},
        {"D \"my map 2\" Enter", "A.PUD        ", "    1"},
        {"D Enter", "E.PUD        ", "    5"},  // the first all-zero description
        {"D \"abcdefghijklmnopqrstuvwxyzabcdeXYZ\" Enter", "G.PUD        ", "    7"},  // cut to 31
        {"F \"rivers\" Enter", "RIVERS.PUD   ", "    8"},
        {"f \"rivers.pud\" Enter", "RIVERS.PUD   ", "    8"},
        {"F \"c\" Enter", "C.PUD        ", "    3"},
        // Not found: the selection stays on entry 2, the list from entry 1.
        {"D \"my ma\" Enter Space", "A.PUD        ", "    2"},
        {"F \"rivers.\" Enter Space", "A.PUD        ", "    2"},
        {"F Enter Space", "A.PUD        ", "    2"},
        {"A", "A.PUD        ", "    2"},
        {"x Down Enter A", "A.PUD        ", "    2"},  // other codes are ignored
    };
    for (const auto& c : cases) {
        const auto [top, selected] = searchFor(c.keys);
        EXPECT_EQ(top, c.top) << c.keys;
        EXPECT_EQ(selected, c.selected) << c.keys;
    }
}

TEST_F(Search, PromptsAndTheNotFoundLine) {
    ASSERT_EQ(run("S D \"my ma\" Enter Space Esc").exitCode, 0);
    const std::size_t asked = firstShowing("Search by [D]escription");
    ASSERT_NE(asked, 0u);
    EXPECT_EQ(rows(asked).at(24), "Search by [D]escription, [F]ilename, or [A]bort:");
    const std::string screen = cells(asked);
    for (int col = 1; col <= 80; ++col)
        EXPECT_EQ(static_cast<unsigned char>(screen[160 * 24 + 2 * (col - 1) + 1]), 0x4F) << col;
    const std::size_t entering = firstShowing("Enter description:");
    ASSERT_NE(entering, 0u);
    EXPECT_EQ(rows(entering).at(0), "Enter description:");
    EXPECT_EQ(rows(entering).at(24), "Search by [D]escription, [F]ilename, or [A]bort:Description");
    // The text as compared: its zero bytes are blank cells.
    const std::size_t missed = firstShowing("Could not find ");
    ASSERT_NE(missed, 0u);
    EXPECT_EQ(rows(missed).at(0), "Could not find MY MA" + std::string(26, ' ') + "press a key:");

    ASSERT_EQ(run("S F \"rivers.\" Enter Space Esc").exitCode, 0);
    EXPECT_EQ(rows(firstShowing("Could not find ")).at(0), "Could not find RIVERS.      press a key:");
    ASSERT_EQ(run("S F Enter Space Esc").exitCode, 0);
    EXPECT_EQ(rows(firstShowing("Could not find ")).at(0), "Could not find .PUD         press a key:");
}

}  // namespace
