// Whole Brindex runs in-process with the headless display over temporary folders: the
// bytes of BRINDEX.TXT, the paging prompts, the argument, the screen, the failures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "brindex.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"
#include "pudgen.hpp"
#include "support/headless_run.hpp"
#include "support/screen_rows.hpp"
#include "support/unprivileged.hpp"

using namespace testing_support;

namespace {

// 1997-03-05, a Wednesday.
constexpr const char* FixedEpoch = "857563200";
const std::string Dashes = std::string(79, '-') + "\r\n";
const std::string Banner = "Brindex - WarCraft II PUD directory lister";

const std::filesystem::path GoldenDir = std::filesystem::path(__FILE__).parent_path().parent_path() / "golden";
constexpr const char* DirectoryPlaceholder = "@DIRECTORY@";

std::vector<std::string> fileLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(start, bytes.size()) << "every line ends in CR LF";
    return lines;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

void map(const TempDir& dir, const std::string& name, std::size_t length = 13'000, const std::string& description = "A map",
         std::uint8_t terrain = 0) {
    pudgen::MapSpec mapSpec;
    mapSpec.side = 32;
    mapSpec.length = length;
    mapSpec.description = description;
    mapSpec.terrain = terrain;
    pudgen::writeMap(dir / name, mapSpec);
}

// Maps M001.PUD .. Mnnn.PUD, short ones (their size has no class).
void numberedMaps(const TempDir& dir, int count) {
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "M%03d.PUD", i);
        map(dir, name, 107);
    }
}

class BrindexTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("SOURCE_DATE_EPOCH", FixedEpoch, 1); }
    void TearDown() override { ::unsetenv("SOURCE_DATE_EPOCH"); }

    HeadlessRun run(std::vector<std::string> args = {}, const std::string& keys = "") {
        return runHeadless(folder.path(), keys, snaps.path() / "run", [] { runBrindex(); }, std::move(args), "brindex");
    }
    std::string listingFile() const { return readFile(folder / "BRINDEX.TXT"); }
    std::string header() const {
        return " WarCraft II PUD Directory Listing of " + std::filesystem::canonical(folder.path()).string() +
               "\r\n Created Wednesday 3-5-1997\r\n" + Dashes;
    }

    TempDir folder;
    TempDir snaps;
};

// One folder over every band edge, with descriptions holding control and zero bytes,
// every terrain code and one beyond, a name of 12 characters, and entries that are
// not map files.
struct FixtureMap {
    const char* name;
    std::size_t length;
    std::string description;
    std::uint8_t terrain;
};

const std::vector<FixtureMap> BandEdgeFolder = {
    {"E012999.PUD", 12'999, "Just below the small band", 0},
    {"E013000.PUD", 13'000, "Smallest 32x32", 1},
    {"E020999.PUD", 20'999, "Largest 32x32", 2},
    {"E021000.PUD", 21'000, "Above the small band", 3},
    {"E025999.PUD", 25'999, "Below the 64x64 band", 0},
    {"E026000.PUD", 26'000, "Smallest 64x64", 1},
    {"E064999.PUD", 64'999, "Largest 64x64", 2},
    {"E065000.PUD", 65'000, "Above the 64x64 band", 3},
    {"E068999.PUD", 68'999, "Below the 96x96 band", 0},
    {"E069000.PUD", 69'000, "Smallest 96x96", 1},
    {"E090999.PUD", 90'999, "Largest 96x96", 2},
    {"E091000.PUD", 91'000, "Above the 96x96 band", 3},
    {"E117999.PUD", 117'999, "Below the 128x128 band", 0},
    {"E118000.PUD", 118'000, "Smallest 128x128", 1},
    {"E200999.PUD", 200'999, "Largest 128x128", 2},
    {"E201000.PUD", 201'000, "Above every band", 3},
    {"ABCDEFGH.PUD", 40'000, "Twelve-character name", 1},
    {"FULLDESC.PUD", 40'000, "All thirty-two description bytes", 0},  // only 31 are read
    {"ODD1.PUD", 40'000, std::string("Two\0islands", 11), 2},
    {"ODD2.PUD", 40'000, "Bell\x07 back\x08 esc\x1b[31m red", 3},
    {"ODD3.PUD", 40'000, "Line\nfeed and\rreturn", 7},
};

void writeBandEdgeFolder(const TempDir& dir) {
    for (const auto& m : BandEdgeFolder) map(dir, m.name, m.length, m.description, m.terrain);
    std::filesystem::create_directory(dir / "FOLDER.PUD");
    writeFile(dir / "README.TXT", "not a map\r\n");
}

TEST_F(BrindexTest, FileModeListingOfEveryBandEdgeMatchesTheGoldenBytes) {
    writeBandEdgeFolder(folder);
    const auto result = run({"/f"});
    ASSERT_EQ(result.exitCode, 0);
    std::string actual = listingFile();
    const std::string directory = std::filesystem::canonical(folder.path()).string();

    const auto goldenPath = GoldenDir / "brindex_band_edges.txt";
    if (std::getenv("QUORLAN_UPDATE_GOLDEN")) {
        std::string golden = actual;
        replaceAll(golden, directory, DirectoryPlaceholder);
        writeFile(goldenPath, golden);
    }
    std::string expected = readFile(goldenPath);
    ASSERT_FALSE(expected.empty()) << goldenPath;
    replaceAll(expected, DirectoryPlaceholder, directory);
    EXPECT_EQ(actual, expected);

    // What the golden bytes must show, checked apart from them.
    const auto lines = fileLines(actual);
    ASSERT_EQ(lines.size(), 3 + BandEdgeFolder.size() + 2);
    long long sum = 0;
    for (const auto& m : BandEdgeFolder) sum += static_cast<long long>(m.length);
    EXPECT_EQ(lines.back(), "Total of 21 PUD file(s), occupying " + std::to_string(sum) + " bytes");
    for (std::size_t i = 3; i < 3 + BandEdgeFolder.size(); ++i) {
        EXPECT_GE(lines[i].size(), 59u) << lines[i];
        EXPECT_LE(lines[i].size(), 63u) << lines[i];
    }
}

TEST_F(BrindexTest, EmptyFolderGivesHeaderDashesAndAZeroTotal) {
    const auto result = run({"/f"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(listingFile(), header() + Dashes + "Total of 0 PUD file(s), occupying 0 bytes\r\n");
}

TEST_F(BrindexTest, TotalAddsDirectorySizesInSixtyFourBits) {
    // Two sparse files of 1.5 GB: the sum does not fit in 32 bits.
    for (const char* name : {"BIG1.PUD", "BIG2.PUD"}) {
        map(folder, name, 107);
        std::filesystem::resize_file(folder / name, 1'500'000'000);
    }
    ASSERT_EQ(run({"/f"}).exitCode, 0);
    const auto lines = fileLines(listingFile());
    EXPECT_EQ(lines.back(), "Total of 2 PUD file(s), occupying 3000000000 bytes");
    EXPECT_EQ(lines[3].substr(56), " ??");
}

TEST_F(BrindexTest, FirstArgumentSelectsFileModeOnlyWhenItIsExactlySlashF) {
    map(folder, "MAP1.PUD");
    const struct {
        std::vector<std::string> args;
        bool fileMode;
    } cases[] = {
        {{"/f"}, true}, {{"/f", "x"}, true}, {{"/F"}, false}, {{"-f"}, false}, {{"/f2"}, false}, {{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::filesystem::remove(folder / "BRINDEX.TXT");
        const auto result = run(c.args);
        EXPECT_EQ(result.exitCode, 0);
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(std::filesystem::exists(folder / "BRINDEX.TXT"), c.fileMode) << shown;
        const auto rows = screenRows(result.finalText());
        if (c.fileMode) {
            EXPECT_EQ(rows, (std::vector<std::string>{Banner, "MAP1.PUD"})) << shown;
        } else {
            ASSERT_EQ(rows.size(), 7u) << shown;
            EXPECT_EQ(rows[4], "MAP1.PUD       A map" + std::string(26, ' ') + "Forest    32x32") << shown;
            EXPECT_EQ(rows[6], "Total of 1 PUD file(s), occupying 13000 bytes") << shown;
        }
    }
}

TEST_F(BrindexTest, FileModeReplacesTheListingAndShowsOnlyTheBannerAndTheLastName) {
    map(folder, "A-LONGER.PUD");
    map(folder, "B.PUD");
    writeFile(folder / "brindex.txt", std::string(5000, 'x'));
    const auto result = run({"/f"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(screenRows(result.finalText()), (std::vector<std::string>{Banner, "B.PUD"}));
    EXPECT_EQ(result.snapshotCount(), 0) << "file mode never waits for a key";
    const auto lines = fileLines(readFile(folder / "brindex.txt"));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3].substr(0, 15), "A-LONGER.PUD   ");
    EXPECT_EQ(lines[4].substr(0, 15), "B.PUD          ");
}

// Prompts are key reads, and the headless display snapshots every key read.
TEST_F(BrindexTest, ScreenModePromptsAfterEvery24thLineAndOnceMoreAt23) {
    const struct {
        int maps;
        std::vector<int> linesBeforePrompts;  // the map line just above each "More:"
    } cases[] = {
        {0, {}}, {22, {}}, {23, {23}}, {24, {24}}, {47, {24, 47}}, {48, {24, 48}},
    };
    int made = 0;
    for (const auto& c : cases) {
        numberedMaps(folder, c.maps);  // adds to the maps of the case before
        made = c.maps;
        const auto result = run({}, "Space Space Space");
        ASSERT_EQ(result.exitCode, 0) << c.maps;
        ASSERT_EQ(result.snapshotCount(), static_cast<int>(c.linesBeforePrompts.size())) << c.maps;
        for (std::size_t i = 0; i < c.linesBeforePrompts.size(); ++i) {
            const auto rows = screenRows(result.snapshotText(static_cast<int>(i) + 1));
            ASSERT_GE(rows.size(), 2u);
            EXPECT_EQ(rows.back(), "More:") << c.maps;
            char expected[16];
            std::snprintf(expected, sizeof expected, "M%03d.PUD", c.linesBeforePrompts[i]);
            EXPECT_EQ(rows[rows.size() - 2].substr(0, 8), expected) << c.maps;
        }
        // The prompt's row is cleared and taken by the next line: no gap remains.
        const auto rows = screenRows(result.finalText());
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows.back(), "Total of " + std::to_string(made) + " PUD file(s), occupying " +
                                   std::to_string(107 * made) + " bytes");
        EXPECT_EQ(rows[rows.size() - 2], std::string(79, '-'));
        for (std::size_t r = 0; r + 2 < rows.size(); ++r) EXPECT_EQ(rows[r].find("More:"), std::string::npos);
        if (made == 48) {
            ASSERT_EQ(rows.size(), 24u);
            for (int r = 0; r < 22; ++r) {
                char expected[16];
                std::snprintf(expected, sizeof expected, "M%03d.PUD", 27 + r);
                EXPECT_EQ(rows[r].substr(0, 8), expected);
            }
        }
    }
}

TEST_F(BrindexTest, KeysAtThePrompts) {
    const struct {
        int maps;
        const char* keys;
        int exitCode;
        int keyReads;
    } cases[] = {
        // An extended key gives two codes: the second answers the next prompt at once.
        {48, "Down", 0, 2},
        {47, "F1", 0, 2},
        {48, "Space", 255, 2},  // the second prompt waits; the used-up script breaks
        {24, "Ctrl-Break", 255, 1},
        {24, "Enter", 0, 1},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder.path());
        std::filesystem::create_directory(folder.path());
        numberedMaps(folder, c.maps);
        const auto result = run({}, c.keys);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.keys;
        EXPECT_EQ(result.snapshotCount(), c.keyReads) << c.keys;
        const auto rows = screenRows(result.finalText());
        if (c.exitCode == 255) {
            EXPECT_EQ(rows.back(), "More:^C") << c.keys;
        } else {
            EXPECT_EQ(rows.back().substr(0, 9), "Total of ") << c.keys;
        }
    }
}

TEST_F(BrindexTest, ScreenModeControlBytesActAndEscapeShowsAsItsGlyph) {
    map(folder, "A.PUD", 13'000, "AB\x07" "C\x08" "D\x1b" "E");
    map(folder, "B.PUD", 13'000, "left\rXY");
    map(folder, "C.PUD", 13'000, "up\ndown");
    const auto result = run();
    EXPECT_EQ(result.exitCode, 0);
    const auto rows = screenRows(result.finalText());
    ASSERT_EQ(rows.size(), 10u);
    const std::string sizeEnd = "Forest    32x32";
    EXPECT_EQ(rows[4], "A.PUD          ABD\u2190E" + std::string(23, ' ') + sizeEnd);
    EXPECT_EQ(rows[5], "XY" + std::string(24, ' ') + sizeEnd) << "13 returns to column 1";
    EXPECT_EQ(rows[6], "C.PUD          up") << "10 goes one row down in the same column";
    EXPECT_EQ(rows[7], std::string(17, ' ') + "down" + std::string(24, ' ') + sizeEnd);
    EXPECT_EQ(rows[9], "Total of 3 PUD file(s), occupying 39000 bytes");
    const std::string screen = readFile(result.snapshots / "final.scr");
    ASSERT_EQ(screen.size(), 4000u);
    EXPECT_EQ(screen[platform::cellOffset(19, 5)], '\x1b');
    EXPECT_EQ(screen[platform::cellOffset(21, 5)], '\0') << "zero bytes of the description are shown";
}

// Requests Ctrl-Break just before the second progress name is written.
class BreakBeforeSecondName : public platform::ConsoleStream {
public:
    void glyph(std::uint8_t, std::uint8_t) override {}
    void bell() override {}
    void moved(int, int, int, int, bool) override {}
    void clearedToEndOfLine() override {
        if (++clears == 2) platform::requestBreak();
    }
    void clearedScreen() override {}
    void videoModeSet(int) override {}
    int clears = 0;
};

TEST_F(BrindexTest, CtrlBreakInFileModeEndsAtTheNextProgressName) {
    map(folder, "A.PUD");
    map(folder, "B.PUD");
    BreakBeforeSecondName breaker;
    const auto result = runHeadless(
        folder.path(), "", snaps.path() / "run",
        [&] {
            platform::console().setStream(&breaker);
            runBrindex();
        },
        {"/f"}, "brindex");
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(screenRows(result.finalText()), (std::vector<std::string>{Banner, "^C"}));
    EXPECT_EQ(listingFile(), header() + "A.PUD          A map" + std::string(26, '\0') + "Forest    32x32\r\n");
}

TEST_F(BrindexTest, FailuresEndWithTheirErrorNumber) {
    const struct {
        const char* what;
        std::function<void(const TempDir&)> prepare;
        int exitCode;
    } cases[] = {
        {"BRINDEX.TXT is a directory", [](const TempDir& d) { std::filesystem::create_directory(d / "BRINDEX.TXT"); }, 5},
        // The read-only mark holds for root as well, as it did on DOS.
        {"BRINDEX.TXT is read-only",
         [](const TempDir& d) {
             writeFile(d / "BRINDEX.TXT", "old");
             ::chmod((d / "BRINDEX.TXT").c_str(), 0444);
         },
         5},
        // Nothing is written through a link, not even to a device.
        {"BRINDEX.TXT is a link", [](const TempDir& d) { std::filesystem::create_symlink("/dev/full", d / "BRINDEX.TXT"); }, 5},
    };
    for (const auto& c : cases) {
        TempDir dir;
        map(dir, "MAP1.PUD");
        c.prepare(dir);
        const auto result = runHeadless(dir.path(), "", snaps.path() / "run", [] { runBrindex(); }, {"/f"}, "brindex");
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
        const auto rows = screenRows(result.finalText());
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), Banner) << c.what;
        EXPECT_NE(rows.back().find("Runtime error " + std::to_string(c.exitCode)), std::string::npos) << c.what;
        if (std::filesystem::is_regular_file(dir / "BRINDEX.TXT")) {
            EXPECT_EQ(readFile(dir / "BRINDEX.TXT"), "old") << "a file that cannot be written keeps its bytes";
        }
    }
}

TEST_F(BrindexTest, MapThatCannotBeReadStopsTheListingAtItsEntry) {
    map(folder, "A.PUD", 107);
    map(folder, "B.PUD", 106);  // one byte short of the terrain
    map(folder, "C.PUD", 107);
    const auto fileRun = run({"/f"});
    EXPECT_EQ(fileRun.exitCode, 100);
    auto rows = screenRows(fileRun.finalText());
    // The progress row names the map that failed, and the message follows it.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1].substr(0, 5), "B.PUD");
    EXPECT_TRUE(rows.back().ends_with("Runtime error 100")) << rows.back();
    // Left incomplete: the lines before the failing entry, no footer.
    EXPECT_EQ(listingFile(), header() + "A.PUD          A map" + std::string(26, '\0') + "Forest     ??\r\n");

    const auto screenRun = run();
    EXPECT_EQ(screenRun.exitCode, 100);
    rows = screenRows(screenRun.finalText());
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[4].substr(0, 15), "A.PUD          ");
    EXPECT_EQ(rows[5], "Runtime error 100");

    // A map that cannot be opened; root may open any, so there the run is nobody's, in
    // folders open to it and with no earlier listing that nobody could not replace.
    map(folder, "B.PUD", 107);
    ::chmod((folder / "B.PUD").c_str(), 0);
    std::filesystem::remove(folder / "BRINDEX.TXT");
    ::chmod(folder.path().c_str(), 0777);
    ::chmod(snaps.path().c_str(), 0777);
    const int unopened = unprivileged([this] {
        return runHeadless(folder.path(), "", snaps.path() / "unprivileged", [] { runBrindex(); }, {"/f"}, "brindex")
            .exitCode;
    });
    EXPECT_EQ(unopened, 5) << "a map that cannot be opened";
    EXPECT_EQ(listingFile(), header() + "A.PUD          A map" + std::string(26, '\0') + "Forest     ??\r\n")
        << "the listing stops at the map, not before";
}

}  // namespace
