// Whole manager start-ups run in-process with the headless display over temporary
// folders: the texts row by row, the configuration file, the catalogue it loads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "catalogue.hpp"
#include "platform/dos/dosdir.hpp"
#include "pudgen.hpp"
#include "support/headless_run.hpp"
#include "support/screen_rows.hpp"

using namespace testing_support;

namespace {

void map(const TempDir& dir, const std::string& name, int side = 32, std::optional<std::size_t> length = {},
         const std::string& description = "A map") {
    pudgen::MapSpec mapSpec;
    mapSpec.side = side;
    mapSpec.length = length;
    mapSpec.description = description;
    pudgen::writeMap(dir / name, mapSpec);
}

// "M<n>.PUD". Appended piece by piece: GCC 12 at -O2 and above reports a false
// -Wrestrict overlap for a short literal prepended to a temporary string.
std::string numberedMap(int n) {
    std::string name = "M";
    name.append(std::to_string(n)).append(".PUD");
    return name;
}

void config(const TempDir& dir, const std::string& bytes = "/usr/bin/editor\r\n") {
    writeFile(dir / "QUORLAN.CFG", bytes);
}

class StartupTest : public ::testing::Test {
protected:
    HeadlessRun start(const std::string& keys = "") {
        return runHeadless(folder.path(), keys, snaps.path() / "run", [] {
            resetManagerState();
            startup();
        });
    }
    // Maps M9999.PUD downwards, so that directory order and sorted order differ.
    void thousandsOfMaps(int n) {
        for (int i = 0; i < n; ++i) map(folder, numberedMap(9999 - i), 32, 13'000);
    }
    TempDir folder;
    TempDir snaps;
};

TEST_F(StartupTest, EmptyFolderEndsWithCodeOneAfterTheFullLoadingDisplay) {
    config(folder);
    const auto run = start();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(screenRows(run.finalText()),
              (std::vector<std::string>{"Quorlan - WarCraft II PUD catalogue manager", "Loading Pud info..", "",
                                        "Loaded 0 PUD files.", "Sorting... Done.",
                                        "There are no PUD files in this directory."}));
}

TEST_F(StartupTest, DialogueAsksForTheEditorAndWritesExactlyOneLine) {
    map(folder, "MAP1.PUD");
    // Backspace takes the last character, Esc the whole line typed so far.
    const auto run = start(R"("notepad" Backspace Esc "/usr/bin/nano" Enter)");
    EXPECT_EQ(run.exitCode, 0);
    const auto rows = screenRows(run.finalText());
    ASSERT_GE(rows.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 8),
              (std::vector<std::string>{"Quorlan - WarCraft II PUD catalogue manager", "QUORLAN.CFG file not found.",
                                        "Please enter the full path to the text editor you wish to use for editing",
                                        "PUD description files (ie, C:\\WINDOWS\\NOTEPAD.EXE)", ":/usr/bin/nano",
                                        "Should you want to change this at any time, simply erase QUORLAN.CFG",
                                        "and rerun this program.", "Loading Pud info.."}));
    EXPECT_EQ(readFile(folder / "QUORLAN.CFG"), "/usr/bin/nano\r\n");
    EXPECT_EQ(EditorPath.view(), "/usr/bin/nano");
}

TEST_F(StartupTest, DialogueKeepsThePathAsTypedAndCapsItAt126Characters) {
    map(folder, "MAP1.PUD");
    const std::string longPath(130, 'x');
    const auto run = start("\" C:\\\\EDIT.COM \" Enter");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(readFile(folder / "QUORLAN.CFG"), " C:\\EDIT.COM \r\n");

    const auto capped = start("\"" + longPath + "\" Enter");
    EXPECT_EQ(capped.exitCode, 0);
    EXPECT_EQ(readFile(folder / "QUORLAN.CFG"), " C:\\EDIT.COM \r\n") << "an existing configuration is read, not asked for";
    std::filesystem::remove(folder / "QUORLAN.CFG");
    start("\"" + longPath + "\" Enter");
    EXPECT_EQ(readFile(folder / "QUORLAN.CFG"), std::string(126, 'x') + "\r\n");
}

// The path typed in code page 437 is stored as host text (UTF-8), which is also how a
// hand-written file is read; the host gets it back in UTF-8.
TEST_F(StartupTest, EditorPathCrossesToTheHostInUtf8BothWays) {
    map(folder, "MAP1.PUD");
    const auto run = start("\"/home/jos\xc3\xa9/bin/vi\" Enter");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(screenRows(run.finalText())[4], ":/home/jos\xc3\xa9/bin/vi");
    EXPECT_EQ(EditorPath.view(), "/home/jos\x82/bin/vi");
    EXPECT_EQ(readFile(folder / "QUORLAN.CFG"), "/home/jos\xc3\xa9/bin/vi\r\n");
    EXPECT_EQ(platform::hostNameOf(EditorPath.view()), "/home/jos\xc3\xa9/bin/vi");

    // 200 characters, 400 bytes in UTF-8 (built by appending: GCC 12 at -O3 misreads
    // "/" + std::string).
    std::string accents = "/", accentsInDos = "/";
    for (int i = 0; i < 200; ++i) {
        accents += "\xc3\xa9";
        accentsInDos += '\x82';
    }
    std::string accentsLine = accents;
    accentsLine += "\r\n";
    const struct {
        std::string bytes;
        std::string editor;
    } stored[] = {
        {"/home/jos\xc3\xa9/bin/vi\r\n", "/home/jos\x82/bin/vi"},  // what the program writes, or a user by hand
        {accentsLine, accentsInDos},                                   // more bytes than a DOS line holds
        {"C:\\JOS\x82\\VI.EXE\r\n", "C:\\JOS\x82\\VI.EXE"},          // written in code page 437 by a DOS editor
        {"/opt/\xe4\xb8\xad/vi\r\n", "/opt/?/vi"},                   // no code page 437 form
        {"\xef\xbb\xbf/home/jos\xc3\xa9/bin/vi\r\n", "/home/jos\x82/bin/vi"},  // a Windows editor's byte-order mark
        {"\xef\xbb\xbf\r\n", ""},                                     // the mark alone
        {"/bin/\xef\xbb\xbfvi\r\n", "/bin/?vi"},                     // only a leading mark is one
    };
    for (const auto& c : stored) {
        config(folder, c.bytes);
        EXPECT_EQ(start().exitCode, 0);
        EXPECT_EQ(EditorPath.str(), c.editor);
    }
}

// A path longer than the row wraps; Backspace and Esc take characters off the row above
// too, so the screen always shows what will be stored.
TEST_F(StartupTest, DialogueEditsAcrossTheWrappedRow) {
    map(folder, "MAP1.PUD");
    const std::string typed(85, 'p');  // after the ':' prompt: 79 on its row, 6 on the next
    std::string backspaces;
    for (int i = 0; i < 7; ++i) backspaces += "Backspace ";
    const auto run = start("\"" + typed + "\" " + backspaces + "\"q\" Enter");
    EXPECT_EQ(run.exitCode, 0);
    auto rows = screenRows(run.finalText());
    EXPECT_EQ(rows[4], ':' + std::string(78, 'p') + 'q');
    EXPECT_EQ(rows[5], "");
    EXPECT_EQ(readFile(folder / "QUORLAN.CFG"), std::string(78, 'p') + "q\r\n");

    std::filesystem::remove(folder / "QUORLAN.CFG");
    const auto cleared = start("\"" + typed + "\" Esc \"/bin/ed\" Enter");
    rows = screenRows(cleared.finalText());
    EXPECT_EQ(rows[4], ":/bin/ed");
    EXPECT_EQ(rows[5], "Should you want to change this at any time, simply erase QUORLAN.CFG");
    EXPECT_EQ(readFile(folder / "QUORLAN.CFG"), "/bin/ed\r\n");
}

TEST_F(StartupTest, CtrlBreakInTheDialogueEndsWith255AndWritesNoConfiguration) {
    map(folder, "MAP1.PUD");
    const auto run = start("\"/bin/ed\" Ctrl-Break");
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_FALSE(std::filesystem::exists(folder / "QUORLAN.CFG"));
    const auto rows = screenRows(run.finalText());
    EXPECT_EQ(rows.back(), ":/bin/ed^C");
}

TEST_F(StartupTest, ConfigurationFirstLineOnly) {
    map(folder, "MAP1.PUD");
    const struct {
        const char* what;
        std::string bytes;
        std::string editor;
    } cases[] = {
        {"CR LF lines", "/usr/bin/vim\r\nsecond line\r\n", "/usr/bin/vim"},
        {"LF lines", "/usr/bin/vim\nsecond\n", "/usr/bin/vim"},
        {"empty first line", "\r\n/usr/bin/vim\r\n", ""},
        {"empty file", "", ""},
        {"line beyond 255 characters", std::string(300, 'p') + "\r\n", std::string(255, 'p')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        config(folder, c.bytes);
        EXPECT_EQ(start().exitCode, 0);
        EXPECT_EQ(EditorPath.str(), c.editor);
        EXPECT_EQ(readFile(folder / "QUORLAN.CFG"), c.bytes) << "the configuration is never rewritten";
    }
}

TEST_F(StartupTest, LoadingShowsTheCountTheWarningsAndTheSortingDots) {
    config(folder);
    for (int i = 0; i < 12; ++i) map(folder, numberedMap(10 + i));
    map(folder, "ODD.PUD", 32, 21'500);  // between the first two bands
    const auto run = start();
    EXPECT_EQ(run.exitCode, 0);
    const auto rows = screenRows(run.finalText());
    // The progress row shows each name in turn; the warning keeps its own row.
    EXPECT_EQ(rows, (std::vector<std::string>{"Quorlan - WarCraft II PUD catalogue manager", "Loading Pud info..",
                                              "ODD.PUD ?? - Unknown pudsize ODD.PUD", "", "Loaded 13 PUD files.",
                                              "Sorting.... Done."}));
    EXPECT_EQ(catalogue.count, 13);
}

TEST_F(StartupTest, ProgressRowShowsTheFileBeingReadWhenItFails) {
    config(folder);
    map(folder, "GOOD.PUD", 32, 107);
    map(folder, "SHORT.PUD", 32, 106);
    const auto run = start();
    EXPECT_EQ(run.exitCode, 100);
    const auto rows = screenRows(run.finalText());
    EXPECT_EQ(rows[rows.size() - 2], "SHORT.PUD");
    EXPECT_EQ(rows.back(), "Runtime error 100");
}

TEST_F(StartupTest, ShortReadsFailAtTheirField) {
    config(folder);
    for (const std::size_t length : {std::size_t{72}, std::size_t{106}}) {
        std::filesystem::remove_all(folder / "X.PUD");
        map(folder, "X.PUD", 32, length);
        EXPECT_EQ(start().exitCode, 100) << length;
    }
    std::filesystem::remove_all(folder / "X.PUD");
    map(folder, "X.PUD", 32, 107);
    EXPECT_EQ(start().exitCode, 0);
}

TEST_F(StartupTest, EntriesTakeNameDescriptionTerrainSizeAndCompanions) {
    config(folder);
    pudgen::MapSpec mapSpec;
    mapSpec.description = std::string("Two\0islands\x07", 12);
    mapSpec.terrain = 3;
    mapSpec.side = 96;
    pudgen::writeMap(folder / "isles.pud", mapSpec);
    map(folder, "LONE.PUD", 128);
    writeFile(folder / "isles.txt", "about\r\n");
    writeFile(folder / "ISLES.GIF", "GIF89a");
    writeFile(folder / "LONE.PCX", "x");
    ::chmod((folder / "LONE.PCX").c_str(), 0444);
    ::chmod((folder / "LONE.PUD").c_str(), 0444);
    EXPECT_EQ(start().exitCode, 0);
    ASSERT_EQ(catalogue.count, 2);
    const MapEntry& isles = catalogue.entries[1];
    EXPECT_EQ(isles.name.view(), "ISLES.PUD    ");
    EXPECT_EQ(isles.description.size(), 31u);
    EXPECT_EQ(isles.description.view(), std::string("Two\0islands\x07", 12) + std::string(19, '\0'));
    EXPECT_EQ(isles.terrain, 3);
    EXPECT_EQ(isles.sizeClass, 2);
    EXPECT_EQ(isles.hasDescription, 1);
    EXPECT_EQ(isles.hasImage, 1);
    const MapEntry& lone = catalogue.entries[2];
    EXPECT_EQ(lone.sizeClass, 3);
    EXPECT_EQ(lone.hasDescription, 0);
    EXPECT_EQ(lone.hasImage, 1);
}

TEST_F(StartupTest, CompanionCombinations) {
    config(folder);
    map(folder, "MAP1.PUD");
    const struct {
        std::vector<std::string> companions;
        int hasDescription;
        int hasImage;
    } cases[] = {
        {{}, 0, 0},
        {{"MAP1.TXT"}, 1, 0},
        {{"map1.jpg"}, 0, 1},
        {{"MAP1.PCX"}, 0, 1},
        {{"map1.txt", "MAP1.GIF"}, 1, 1},
        {{"MAP1.BMP", "MAP1.DOC"}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.companions));
        for (const auto& name : c.companions) writeFile(folder / name, "x");
        EXPECT_EQ(start().exitCode, 0);
        EXPECT_EQ(catalogue.entries[1].hasDescription, c.hasDescription) << c.companions.size();
        EXPECT_EQ(catalogue.entries[1].hasImage, c.hasImage) << c.companions.size();
        for (const auto& name : c.companions) std::filesystem::remove(folder / name);
    }
}

TEST_F(StartupTest, SortsByTheFirstEightCharactersOfThePaddedName) {
    config(folder);
    for (const char* name : {"A_B.PUD", "AZ.PUD", "A1.PUD", "A.PUD", "A-B.PUD", "ABC.PUD", "AB.PUD"}) map(folder, name);
    EXPECT_EQ(start().exitCode, 0);
    std::vector<std::string> names;
    for (int i = 1; i <= catalogue.count; ++i) names.push_back(catalogue.entries[i].name.str());
    EXPECT_EQ(names, (std::vector<std::string>{"A-B.PUD      ", "A.PUD        ", "A1.PUD       ", "AB.PUD       ",
                                               "ABC.PUD      ", "AZ.PUD       ", "A_B.PUD      "}));
}

TEST_F(StartupTest, DosViewOfHostNames) {
    config(folder);
    map(folder, "map1.pud");
    map(folder, "Map2.Pud");
    map(folder, "MAP3.PUD");
    map(folder, "(2)east-west-conflict.pud");
    map(folder, ".hidden.pud");
    std::filesystem::create_directory(folder / "DIR.PUD");
    writeFile(folder / "(2)east-west-conflict.txt", "x");
    writeFile(folder / "map1.txt", "x");
    writeFile(folder / "MAP1.GIF", "x");
    EXPECT_EQ(start().exitCode, 0);
    ASSERT_EQ(catalogue.count, 5);
    int flagged = 0;
    for (int i = 1; i <= catalogue.count; ++i) {
        const MapEntry& e = catalogue.entries[i];
        EXPECT_NE(e.name.view().substr(0, 4), "DIR.");
        if (e.name.view() == "MAP1.PUD     ") {
            EXPECT_EQ(e.hasDescription, 1);
            EXPECT_EQ(e.hasImage, 1);
            ++flagged;
        }
        if (e.name.view().substr(0, 3) == "(2)") {
            EXPECT_EQ(e.hasDescription, 1) << "the alias of a long name reaches its companion";
            ++flagged;
        }
    }
    EXPECT_EQ(flagged, 2);
}

TEST_F(StartupTest, AThousandMapsLoadAndSortWithAHundredDots) {
    config(folder);
    thousandsOfMaps(1000);
    const auto run = start();
    EXPECT_EQ(run.exitCode, 0);
    const auto rows = screenRows(run.finalText());
    EXPECT_EQ(rows[rows.size() - 3], "Loaded 1000 PUD files.");
    // 116 characters: the dots wrap at column 80.
    const std::string sorting = "Sorting.." + std::string(100, '.') + ". Done.";
    EXPECT_EQ(rows[rows.size() - 2] + rows.back(), sorting);
    EXPECT_EQ(catalogue.entries[1].name.view(), "M9000.PUD    ");
    EXPECT_EQ(catalogue.entries[1000].name.view(), "M9999.PUD    ");
}

TEST_F(StartupTest, MoreThanAThousandMapsKeepTheFirstThousandInDirectoryOrder) {
    config(folder);
    thousandsOfMaps(1001);
    const auto run = start();
    EXPECT_EQ(run.exitCode, 0);
    const auto rows = screenRows(run.finalText());
    EXPECT_EQ(rows.back(), "M9998.PUDToo many PUDs (>1000). Only first 1000 loaded.");
    EXPECT_EQ(screenRows(run.snapshotText(run.snapshotCount())), rows) << "the message stays up during the pause";
    EXPECT_EQ(catalogue.count, 1000);
    // Directory order is host byte order: M8999 .. M9998 are the first thousand.
    EXPECT_EQ(catalogue.entries[1].name.view(), "M8999.PUD    ");
    EXPECT_EQ(catalogue.entries[1000].name.view(), "M9998.PUD    ");
}

TEST(EntryFileName, ReplacesTheExtensionAfterTheFirstDot) {
    const struct {
        const char* name;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"MAP1.PUD     ", ".TXT", "MAP1.TXT"},
        {"A.PUD        ", ".PUD", "A.PUD"},
        {"(2)E~K7Q.PUD ", ".TXT", "(2)E~K7Q.TXT"},
        {"ABCDEFGH.PUD ", ".TXT", "ABCDEFGH.TXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.name << "\" with " << c.extension);
        MapEntry entry;
        entry.name.assign(c.name);
        EXPECT_EQ(entryFileName(entry, c.extension).view(), c.expected);
    }
}

}  // namespace
