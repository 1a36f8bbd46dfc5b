// Erasing map files and running the map editor through the built quorlan.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/quorlan_session.hpp"

using namespace testing_support;

namespace {

// Runs the built program with scripted keys over a folder of generated maps, and checks that what
// it did to the files agrees with what it showed. A test lays out the folder, calls run with the
// key names, then looks at the exit code, the files left and the screens kept from the run. Files
// stay between the runs of one test, so a later run starts from what the earlier one left. Screens
// are counted from 1, and firstShowing gives 0 for text that did not appear.
class MapFiles : public ::testing::Test, protected QuorlanSession {
protected:
    // Maps M01.PUD .. Mnn.PUD.
    void maps(int n) {
        for (int i = 1; i <= n; ++i) map(name(i));
    }
    // Two digits make name order agree with number order up to 99, so in a folder filled by maps
    // entry i of the list is name(i).
    static std::string name(int i) {
        char text[16];
        std::snprintf(text, sizeof text, "M%02d.PUD", i);
        return text;
    }
    // The counter "selected/count" of the main screen shown last.
    std::string counter() const { return rows(screenCount()).at(24).substr(0, 11); }
    std::size_t mapsLeft() const {
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().extension() == ".PUD") ++n;
        return n;
    }
};

TEST_F(MapFiles, EraseAsksFirstAndOnlyYesErases) {
    maps(2);
    writeFile(folder / "M01.GIF", "GIF89a");
    // None of these keys is a yes, so both maps must outlive all four runs; an erasure in one run
    // would also fail the runs after it.
    for (const char* keys : {"Enter", "N", "Space", "Ins"}) {
        ASSERT_EQ(run(std::string("Del ") + keys + " Esc").exitCode, 0) << keys;
        EXPECT_EQ(mapsLeft(), 2u) << keys;
    }
    const std::size_t asked = firstShowing("Are you sure");
    EXPECT_EQ(rows(asked), (std::vector<std::string>{"Are you sure you wish to erase the PUD file M01.PUD? (Y/[N])"}));
    // Ins declined with its 0; its 82 then reached the loop as R.
    EXPECT_NE(firstShowing("Re-loading pud information:"), 0u);

    ASSERT_EQ(run("Del y Esc").exitCode, 0);
    EXPECT_FALSE(exists("M01.PUD"));
    EXPECT_TRUE(exists("M01.GIF")) << "the picture is neither asked about nor erased";
    EXPECT_EQ(listName(rows(screenCount()), 3), "M02.PUD      ");
    // Five cells for the selected number, the slash, four for the count and a blank make the 11
    // cells.
    EXPECT_EQ(counter(), "    1/   1 ");
}

TEST_F(MapFiles, ErasingMovesTheSelectionAsTheListShrinks) {
    // topEntry is a number from before the erase: with M01 gone the first row shows M02, hence 2.
    // In the middle case M03 moves up into place 2 and the selection stays there; in the case
    // after it place 3 no longer exists, so the selection falls back to 2.
    const struct {
        const char* what;
        int maps;
        std::string keys;  // to the entry to erase
        std::string counter;
        int topEntry;      // the entry on the first list row afterwards
    } cases[] = {
        {"first of three", 3, "", "    1/   2 ", 2},
        {"middle keeps its row", 3, "Down", "    2/   2 ", 1},
        {"last moves up", 3, "Down Down", "    2/   2 ", 1},
        {"last of a scrolled window", 30, "PgDn PgDn", "   29/  29 ", 10},  // top 10 stays
    };
    for (const auto& c : cases) {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().extension() == ".PUD") std::filesystem::remove(entry.path());
        maps(c.maps);
        ASSERT_EQ(run(c.keys + " Del y Esc").exitCode, 0) << c.what;
        EXPECT_EQ(counter(), c.counter) << c.what;
        EXPECT_EQ(listName(rows(screenCount()), 3), name(c.topEntry) + "      ") << c.what;
        EXPECT_EQ(mapsLeft(), static_cast<std::size_t>(c.maps - 1)) << c.what;
    }
}

TEST_F(MapFiles, ErasingWhenTheSelectedEntryIsTopAndLastMovesTopUp) {
    // A search makes the entry it finds the first row of the list.
    maps(22);
    // M22 is found as entry 22 of 22 and put on the first row, so it is both top and last. The
    // erase leaves 21 entries, and a top still at 22 would point past the end of the list.
    ASSERT_EQ(run("S F \"m22\" Enter Del y Esc").exitCode, 0);
    EXPECT_EQ(counter(), "   21/  21 ");
    const auto shown = rows(screenCount());
    EXPECT_EQ(listName(shown, 3), "M21.PUD      ") << "top moved up with the selection";
    EXPECT_EQ(shown.at(3).substr(3, 13), std::string(13, ' '));
}

TEST_F(MapFiles, ErasingTheOnlyMapEndsTheProgram) {
    const struct {
        bool description;
        const char* keys;
    } cases[] = {{false, "Del y"}, {true, "Del y y"}, {true, "Del y n"}};
    for (const auto& c : cases) {
        map("ONLY.PUD");
        if (c.description) writeFile(folder / "ONLY.TXT", "notes\r\n");
        // The keys hold no Esc, so the program has to end by itself. A read past the end of the
        // script acts as Ctrl-Break and gives 255, so exit code 0 shows that no further key was
        // asked for.
        const auto result = run(c.keys);
        EXPECT_EQ(result.exitCode, 0) << c.keys;
        EXPECT_FALSE(exists("ONLY.PUD"));
        EXPECT_EQ(screenRows(finalScreen()), (std::vector<std::string>{"No more PUDs to manage!"}));
        if (c.description) {
            EXPECT_NE(firstShowing("erase the PUD description file ONLY.TXT? (Y/[N])"), 0u) << c.keys;
            // The answer decides only whether the description file stays; the program ends either
            // way.
            EXPECT_EQ(exists("ONLY.TXT"), std::string(c.keys) == "Del y n") << c.keys;
        }
        std::filesystem::remove(folder / "ONLY.TXT");
    }
}

// Unix removes a read-only file as long as its folder can be written, so the refusal has to come
// from the program. Error 5 is the DOS number for access denied.
TEST_F(MapFiles, AReadOnlyMapStaysAndEndsTheProgramWithTheDosNumber) {
    maps(2);
    ::chmod((folder / "M01.PUD").c_str(), 0444);
    const auto result = run("Del y Esc");
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_TRUE(exists("M01.PUD"));
    EXPECT_NE(finalScreen().find("Runtime error 5"), std::string::npos);
}

TEST_F(MapFiles, AMissingMapEditorShowsTheErrorAndDoesNotReload) {
    maps(1);
    ASSERT_EQ(run("E Space Esc").exitCode, 0);
    const std::size_t failed = firstShowing("There was an error");
    ASSERT_NE(failed, 0u);
    EXPECT_EQ(rows(failed), (std::vector<std::string>{"There was an error trying to execute WAR2EDIT.EXE.",
                                                      "Press a key to return to the main program."}));
    EXPECT_EQ(firstShowing("Loaded"), 1u) << "only the start-up loaded";
    // A reload would show its count on a later screen, so the search goes on from screen 2.
    EXPECT_EQ(firstShowing("Loaded", 2), 0u);
}

TEST_F(MapFiles, TheMapEditorRunsOnTheMapsHostNameAndTheCatalogueIsReloaded) {
    map("rivers.pud");
    map("(2)east-west-conflict.pud");
    map("zz.pud");
    // Records its arguments and adds a map that sorts second.
    script("war2edit.exe", "printf '%s\\n' \"$@\" > '" + (work / "args").string() + "'\ncp zz.pud AA.PUD\n");
    ASSERT_EQ(run("E Space Esc").exitCode, 0);
    // The script writes each argument on a line of its own, so this single line shows that the
    // name came as one argument, parentheses and small letters unchanged.
    EXPECT_EQ(readFile(work / "args"), "(2)east-west-conflict.pud\n");
    // Left in place, AA.PUD would be the second entry, and Down would select it instead of
    // rivers.pud.
    std::filesystem::remove(folder / "AA.PUD");

    ASSERT_EQ(run("Down E Space Esc").exitCode, 0);
    EXPECT_EQ(readFile(work / "args"), "rivers.pud\n");
    const std::size_t waiting = firstShowing("Please wait while the map editor loads...");
    ASSERT_NE(waiting, 0u);
    EXPECT_EQ(rows(waiting), (std::vector<std::string>{"Please wait while the map editor loads..."}))
        << "the 2000 ms pause";
    EXPECT_EQ(rows(waiting + 1),
              (std::vector<std::string>{"Please wait while the map editor loads...",
                                        "When you have quit the map editor, press a key to reload the PUD",
                                        "information:"}));
    // Searching from the waiting screen passes over the line of the start-up. Three maps and the
    // script's AA.PUD make 4.
    EXPECT_NE(firstShowing("Loaded 4 PUD files.", waiting), 0u);
    // The new map is listed; the selection keeps its place in the list.
    const auto shown = rows(screenCount());
    EXPECT_EQ(listName(shown, 4), "AA.PUD       ");
    // Place 2 was rivers.pud before the reload and is AA.PUD now: the selection goes by number,
    // not by map.
    EXPECT_EQ(counter(), "    2/   4 ");
}

TEST_F(MapFiles, AMapEditorThatRemovesEveryMapEndsAsStartUpDoes) {
    map("RIVERS.PUD");
    script("WAR2EDIT.EXE", "rm -f RIVERS.PUD\n");
    const auto result = run("E Space Esc");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(finalScreen().find("There are no PUD files in this directory."), std::string::npos);
}

// Long names whose aliases collide: every command on a row acts on that row's own map,
// also after the map that won the collision is erased.
TEST_F(MapFiles, RowsOfCollidingNamesKeepTheirOwnMapsThroughErases) {
    const std::vector<std::string> colliding = {"campaign-map-00002.pud", "campaign-map-08158.pud",
                                                "campaign-map-13078.pud"};
    // An erase leaves the selection at its number, on the map that moved up. In the second case
    // Down Del y removes row 1 and Up then reaches row 0, so row 2 stays. In the third, Del y
    // removes row 0, Down passes over row 1 and row 2 is erased.
    const struct {
        const char* what;
        std::size_t maps;
        std::string keys;
        std::size_t rowLeft;  // the list row, from 0, whose map stays
    } cases[] = {
        {"the first two rows erased", 3, "Del y Del y Esc", 2},
        {"the second row erased, then the first", 3, "Down Del y Up Del y Esc", 2},
        {"the last row erased after the first", 3, "Del y Down Del y Esc", 1},
        {"the second row viewed after the first is erased", 2, "Del y V Space Esc", 1},
    };
    for (const auto& c : cases) {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().extension() == ".pud") std::filesystem::remove(entry.path());
        for (std::size_t i = 0; i < c.maps; ++i) map(colliding[i], "Map " + std::to_string(i));
        const auto result = run(c.keys);
        EXPECT_EQ(result.exitCode, 0) << c.what << "\n" << finalScreen();
        // The rows as listed first, by the descriptions they show.
        std::vector<std::string> listed;
        // The order is taken from the screen, not from the file names, so the test does not depend
        // on how colliding maps are sorted.
        for (const std::string& row : rows(firstShowing("Map 0")))
            for (std::size_t i = 0; i < c.maps; ++i)
                if (row.find("Map " + std::to_string(i)) != std::string::npos) listed.push_back(colliding[i]);
        // With another count, rowLeft could point at the wrong map or past the end.
        ASSERT_EQ(listed.size(), c.maps) << c.what;
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().extension() == ".pud") left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, std::vector<std::string>{listed.at(c.rowLeft)}) << c.what;
    }
}

}  // namespace
