// Maps in the layouts real editors write: the terrain comes from ERAX where the map
// has one (the expansion set's editor keeps the original game's fallback in ERA), in
// Quorlan's list and printout and in Brindex's listing alike.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "pudgen.hpp"
#include "support/quorlan_session.hpp"

using namespace testing_support;

namespace {

struct LayoutCase {
    std::string file;  // also the map's description
    pudgen::MapSpec mapSpec;
    std::string terrainName;
};

// One map in each layout. ERA holds Wasteland or Forest where ERAX holds Swampland;
// the map with ALOW alone has Winter in ERA, which is its terrain.
std::vector<LayoutCase> layoutCases() {
    std::vector<LayoutCase> cases;
    for (std::size_t i = 0; i < std::size(pudgen::RealLayouts); ++i) {
        const pudgen::Layout& layout = pudgen::RealLayouts[i];
        const bool erax = layout.eraxAfterEra || layout.expansion;
        LayoutCase c{"LAYOUT" + std::to_string(i) + ".PUD", {}, erax ? "Swampland " : "Winter    "};
        c.mapSpec.side = 64;
        c.mapSpec.description = c.file;
        c.mapSpec.terrain = erax ? 3 : 1;
        c.mapSpec = pudgen::inLayout(c.mapSpec, layout, i % 2 == 0 ? 2 : 0);
        cases.push_back(c);
    }
    return cases;
}

class MapLayouts : public ::testing::Test, protected QuorlanSession {
protected:
    void SetUp() override {
        for (const LayoutCase& c : layoutCases()) pudgen::writeMap(folder / c.file, c.mapSpec);
    }
};

TEST_F(MapLayouts, TheGeneratorWritesTheRealLayouts) {
    pudgen::MapSpec original;
    original.side = 64;
    for (std::size_t i = 0; i < std::size(pudgen::RealLayouts); ++i) {
        const pudgen::Layout& layout = pudgen::RealLayouts[i];
        const LayoutCase c = layoutCases()[i];
        EXPECT_EQ(pudgen::squareCodeOffset(c.mapSpec), pudgen::squareCodeOffset(original) + layout.gridShift)
            << layout.name;
        const std::string bytes = file(c.file);
        EXPECT_EQ(bytes.size(), pudgen::naturalLength(c.mapSpec)) << layout.name;
        // ERA at 98 holds the fallback where ERAX follows it at 108.
        if (layout.eraxAfterEra) {
            EXPECT_EQ(bytes.substr(98, 4), "ERA ") << layout.name;
            EXPECT_EQ(static_cast<std::uint8_t>(bytes[106]), c.mapSpec.eraFallback) << layout.name;
            EXPECT_EQ(bytes.substr(108, 4), "ERAX") << layout.name;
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
    for (const LayoutCase& c : layoutCases()) {
        // The line of an output that holds the map's description, padded with zeros.
        auto lineOf = [&](const std::string& text) {
            const std::size_t at = text.find(c.file + std::string(31 - c.file.size(), '\0'));
            if (at == std::string::npos) return std::string();
            return text.substr(at, text.find('\n', at) - at);
        };
        EXPECT_NE(lineOf(printed).find(c.terrainName), std::string::npos) << c.file << " printed";
        EXPECT_NE(lineOf(listed).find(c.terrainName), std::string::npos) << c.file << " listed";
        bool onScreen = false;
        for (const std::string& row : shown)
            if (row.find("\u2502" + c.file + " ") == 0 && row.find(c.terrainName) != std::string::npos) onScreen = true;
        EXPECT_TRUE(onScreen) << c.file;
    }
}

}  // namespace
