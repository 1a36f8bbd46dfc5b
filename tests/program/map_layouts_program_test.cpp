// Maps in the layouts real editors write: the terrain comes from ERAX where the map
// has one (the expansion set's editor keeps the original game's fallback in ERA), in
// Quorlan's list and printout and in Brindex's listing alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pudgen.hpp"
#include "support/quorlan_session.hpp"

using namespace testing_support;

namespace {

struct Layout {
    const char* file;
    std::uint8_t terrain;  // the real terrain: ERAX's where there is one
    bool eraxAfterEra;
    std::uint8_t eraFallback;
    bool allowances;
    bool otherTools;  // ERAX in place of ERA, the longer UDTA
    std::size_t gridShift;
    const char* terrainName;
};

const Layout Layouts[] = {
    {"ORIGINAL.PUD", 3, false, 0, false, false, 0, "Swampland "},
    {"ERAX2.PUD", 3, true, 2, false, false, 10, "Swampland "},
    {"ERAX0ALW.PUD", 3, true, 0, true, false, 402, "Swampland "},
    {"ALOW.PUD", 1, false, 0, true, false, 392, "Winter    "},
    {"WARGUS.PUD", 3, false, 0, false, true, 254, "Swampland "},
    {"WARGUSER.PUD", 3, true, 2, false, true, 264, "Swampland "},
};

pudgen::MapSpec specOf(const Layout& layout) {
    pudgen::MapSpec mapSpec;
    mapSpec.side = 64;
    mapSpec.description = layout.file;
    mapSpec.terrain = layout.terrain;
    mapSpec.eraxAfterEra = layout.eraxAfterEra;
    mapSpec.eraFallback = layout.eraFallback;
    mapSpec.allowances = layout.allowances;
    mapSpec.expansion = layout.otherTools;
    return mapSpec;
}

class MapLayouts : public ::testing::Test, protected QuorlanSession {
protected:
    void SetUp() override {
        for (const Layout& layout : Layouts) pudgen::writeMap(folder / layout.file, specOf(layout));
    }
};

TEST_F(MapLayouts, TheGeneratorWritesTheRealLayouts) {
    pudgen::MapSpec original;
    original.side = 64;
    for (const Layout& layout : Layouts) {
        EXPECT_EQ(pudgen::squareCodeOffset(specOf(layout)), pudgen::squareCodeOffset(original) + layout.gridShift)
            << layout.file;
        const std::string bytes = file(layout.file);
        EXPECT_EQ(bytes.size(), pudgen::naturalLength(specOf(layout))) << layout.file;
        // ERA at 98 holds the fallback where ERAX follows it at 108.
        if (layout.eraxAfterEra) {
            EXPECT_EQ(bytes.substr(98, 4), "ERA ") << layout.file;
            EXPECT_EQ(static_cast<std::uint8_t>(bytes[106]), layout.eraFallback) << layout.file;
            EXPECT_EQ(bytes.substr(108, 4), "ERAX") << layout.file;
        }
    }
}

TEST_F(MapLayouts, TheTerrainIsTheExpansionSectionsWhereTheMapHasOne) {
    ASSERT_EQ(run("P y Esc").exitCode, 0);
    const std::vector<std::string> shown = rows(screenCount());
    const std::string printed = this->printed();
    const auto listing = runBinary(BRINDEX_BIN, {"/f"}, folder.path(), {{"QUORLAN_DISPLAY", "headless"}});
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    const std::string listed = file("BRINDEX.TXT");
    for (const Layout& layout : Layouts) {
        // The description is the file name: one line of each output names the map.
        auto lineOf = [&](const std::string& text) {
            const std::size_t at = text.find(std::string(layout.file) + std::string(31 - std::string(layout.file).size(), '\0'));
            const std::size_t shownAt = text.find(layout.file, text.find(layout.file) + 1);
            const std::size_t from = at != std::string::npos ? at : shownAt;
            if (from == std::string::npos) return std::string();
            return text.substr(from, text.find('\n', from) - from);
        };
        EXPECT_NE(lineOf(printed).find(layout.terrainName), std::string::npos) << layout.file << " printed";
        EXPECT_NE(lineOf(listed).find(layout.terrainName), std::string::npos) << layout.file << " listed";
        bool onScreen = false;
        for (const std::string& row : shown)
            if (row.find("\u2502" + std::string(layout.file) + " ") == 0 && row.find(layout.terrainName) != std::string::npos)
                onScreen = true;
        EXPECT_TRUE(onScreen) << layout.file;
    }
}

}  // namespace
