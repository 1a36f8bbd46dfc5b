// The directory printout through the built quorlan over real map files: the listing
// byte for byte, and a printer that fails while it prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/quorlan_session.hpp"
#include "support/run_binary.hpp"
#include "support/scoped_env.hpp"

using namespace testing_support;

namespace {

class Printout : public ::testing::Test, protected QuorlanSession {
protected:
    void map(const std::string& name, const std::string& description, int side, std::uint8_t terrain,
             std::optional<std::size_t> length = {}) {
        pudgen::MapSpec mapSpec;
        mapSpec.description = description;
        mapSpec.side = side;
        mapSpec.terrain = terrain;
        mapSpec.length = length;
        pudgen::writeMap(folder / name, mapSpec);
    }
    ScopedEnv date{"SOURCE_DATE_EPOCH", "826200000"};  // 7 March 1996, midday UTC
};

TEST_F(Printout, ListsEveryEntryInCatalogueOrderWithItsBytesAsHeld) {
    // Every size band and one size outside them, every terrain and an unknown one, all
    // four mark combinations, and descriptions holding zero, control and escape bytes:
    // a printer gets them as they are.
    map("E.PUD", std::string("\0\0Late\0", 7), 32, 7, 22'000);
    map("b.pud", std::string("Ice\0floe\x1b[2J\r\n\f\x1a\x07\x08\tend", 22), 64, 1);
    map("A.PUD", "Forest duel", 32, 0);
    map("C.PUD", std::string(31, 'W') + "X", 96, 2);
    map("D.PUD", "\xff\x80\xb3 high bytes", 128, 3);
    writeFile(folder / "b.txt", "");
    writeFile(folder / "C.TXT", "");
    writeFile(folder / "C.GIF", "");
    writeFile(folder / "D.PCX", "");
    writeFile(folder / "E.TXT", "");
    writeFile(folder / "E.JPG", "");

    const auto result = run("P y Esc");
    ASSERT_EQ(result.exitCode, 0) << result.err;

    const std::string dashes(79, '-');
    const std::string expected =
        dashes + "\r\n" +
        " PUD Directory Listing as of 3-7-1996\r\n" +
        dashes + "\r\n" +
        // name 13, description 31, terrain 10, size 8, six blanks, D, I
        "A.PUD        " "Forest duel" + std::string(20, '\0') + "Forest    " "32x32   " "      " "  " "\r\n" +
        "B.PUD        " + std::string("Ice\0floe\x1b[2J\r\n\f\x1a\x07\x08\tend", 22) + std::string(9, '\0') +
            "Winter    " "64x64   " "      " "D " "\r\n" +
        "C.PUD        " + std::string(31, 'W') + "Wasteland " "96x96   " "      " "DI" "\r\n" +
        "D.PUD        " "\xff\x80\xb3 high bytes" + std::string(17, '\0') + "Swampland " "128x128 " "      " " I" "\r\n" +
        "E.PUD        " + std::string("\0\0Late", 6) + std::string(25, '\0') + "Unknown   " "??      " "      " "DI" "\r\n" +
        "\f\r\n";
    EXPECT_EQ(printed(), expected);
    // Back on the main screen, which the next key read shows.
    EXPECT_EQ(rows(screenCount())[0].substr(0, 20), "  Up/Down/PgUp/PgDn=");
}

TEST_F(Printout, APrinterThatFailsWhilePrintingEndsTheProgramWithItsErrorNumber) {
    QuorlanSession::map("A.PUD");
    writeFile(work / "keys", "P y Esc");
    // /dev/full takes the opening and refuses every byte written.
    const auto result = runBinary(QUORLAN_BIN, {}, folder.path(),
                                  {{"QUORLAN_DISPLAY", "headless"},
                                   {"QUORLAN_KEYS", (work / "keys").string()},
                                   {"QUORLAN_SNAPSHOTS", (work / "snaps").string()},
                                   {"QUORLAN_PRN", "/dev/full"}});
    EXPECT_EQ(result.exitCode, 101);
    EXPECT_EQ(screenRows(finalScreen()),
              (std::vector<std::string>{"Are you sure you wish to print the PUD directory? (Y/[N])", "Printing...",
                                        "100% complete", "Runtime error 101"}));
}

}  // namespace
