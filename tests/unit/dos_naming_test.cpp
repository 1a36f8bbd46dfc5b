// The naming of a folder on its own: host names and the names some entries keep in,
// DOS names out, with no folder on the disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dosnames.hpp"
#include "platform/dos/dosnaming.hpp"

namespace {

using platform::dosview::DosKey;
using Names = std::map<std::string, std::string>;  // host name -> DOS name

DosKey keyOfText(const std::string& dosName) {
    DosKey key{};
    std::memcpy(key.data(), dosName.data(), std::min(dosName.size(), key.size()));
    return key;
}

// Names a folder holding `hostNames` (in any order), the entries of `kept` keeping the
// DOS names given there.
Names nameFolder(std::vector<std::string> hostNames, const Names& kept = {}) {
    std::sort(hostNames.begin(), hostNames.end());  // host byte order
    platform::dosview::NameArena arena;
    std::vector<std::uint32_t> handles;
    std::vector<DosKey> keys;
    for (const std::string& name : hostNames) {
        handles.push_back(arena.add(name, 0));
        const auto it = kept.find(name);
        keys.push_back(it == kept.end() ? DosKey{} : keyOfText(it->second));
    }
    std::vector<std::uint32_t> order;
    platform::dosview::nameFolder(platform::dosview::HostNames(arena, handles), keys, order);
    // The order left behind holds every entry once, for the view to index.
    std::vector<std::uint32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (std::uint32_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], i) << "entry " << i << " in the order";
    Names named;
    for (std::size_t i = 0; i < hostNames.size(); ++i) named[hostNames[i]] = std::string(platform::dosview::keyText(keys[i]));
    return named;
}

// The alias a host base gets at the first level, on the given attempt.
std::string alias(std::string_view hostBase, unsigned attempt = 0) {
    return platform::dosnames::aliasBase(hostBase, 0, attempt);
}

struct Case {
    const char* what;
    std::vector<std::string> hostNames;
    Names kept;
    Names expected;
};

}  // namespace

TEST(DosNaming, GivesEachEntryANameOfItsOwnAndKeepsTheNamesItIsGiven) {
    // "campaign-map-00002" and "campaign-map-08158" hash to the same first alias.
    const std::string c00002 = "campaign-map-00002", c08158 = "campaign-map-08158";
    ASSERT_EQ(alias(c00002), alias(c08158));
    const std::vector<Case> cases = {
        {"8.3 names are upper-cased, a lone long base is aliased",
         {"map1.pud", "README", "(2)east-west-conflict.pud"},
         {},
         {{"map1.pud", "MAP1.PUD"}, {"README", "README"}, {"(2)east-west-conflict.pud", "(2)E~EYU.PUD"}}},
        {"companions share their map's alias",
         {"(2)east-west-conflict.pud", "(2)east-west-conflict.txt", "(2)east-west-conflict.jpeg"},
         {},
         {{"(2)east-west-conflict.pud", "(2)E~EYU.PUD"},
          {"(2)east-west-conflict.txt", "(2)E~EYU.TXT"},
          {"(2)east-west-conflict.jpeg", "(2)E~EYU.JP~"}}},
        {"bases that differ in case are one group; the second file of one DOS name leaves it",
         {"map1.pud", "MAP1.PUD", "map1.txt"},
         {},
         {{"MAP1.PUD", "MAP1.PUD"}, {"map1.txt", "MAP1.TXT"}, {"map1.pud", alias("map1") + ".PUD"}}},
        {"a long extension never passes for a short one",
         {"notes.pudx", "notes.pud", "REAL.PUD~", "real.pud"},
         {},
         {{"notes.pud", "NOTES.PUD"}, {"notes.pudx", "NOTES.PU~"}, {"real.pud", "REAL.PUD"}, {"REAL.PUD~", "REAL.PU~"}}},
        {"an extension that aliases alike as another leaves the group",
         {"notes.pudx", "notes.pudy"},
         {},
         {{"notes.pudx", "NOTES.PU~"}, {"notes.pudy", alias("notes") + ".PU~"}}},
        {"a leading dot is part of the base, an empty extension is none",
         {".hidden", "map1."},
         {},
         {{".hidden", "HIDD~879"}, {"map1.", "MAP1"}}},
        {"of two bases with one alias, the first in byte order takes it",
         {"campaign-map-08158.pud", "campaign-map-00002.pud"},
         {},
         {{"campaign-map-00002.pud", alias(c00002) + ".PUD"}, {"campaign-map-08158.pud", alias(c08158, 1) + ".PUD"}}},
        {"an alias kept from before stays with its file, whatever the byte order says",
         {"campaign-map-08158.pud", "campaign-map-00002.pud"},
         {{"campaign-map-08158.pud", alias(c08158) + ".PUD"}},
         {{"campaign-map-00002.pud", alias(c00002, 1) + ".PUD"}, {"campaign-map-08158.pud", alias(c08158) + ".PUD"}}},
        {"a newcomer joins the base its group kept",
         {"campaign-map-08158.pud", "campaign-map-08158.txt"},
         {{"campaign-map-08158.pud", "CAMP~C0S.PUD"}},
         {{"campaign-map-08158.pud", "CAMP~C0S.PUD"}, {"campaign-map-08158.txt", "CAMP~C0S.TXT"}}},
        {"a newcomer joins its group's base in any case",
         {"Map1.pud", "MAP1.TXT"},
         {{"Map1.pud", "MAP1.PUD"}},
         {{"Map1.pud", "MAP1.PUD"}, {"MAP1.TXT", "MAP1.TXT"}}},
        {"a newcomer whose name a kept member holds leaves the group",
         {"map1.pud", "MAP1.PUD"},
         {{"map1.pud", "MAP1.PUD"}},
         {{"map1.pud", "MAP1.PUD"}, {"MAP1.PUD", alias("MAP1") + ".PUD"}}},
        {"a real base that a kept entry holds as its alias gives way",
         {"longname1.pud", "map1.pud"},
         {{"longname1.pud", "MAP1.PUD"}},
         {{"longname1.pud", "MAP1.PUD"}, {"map1.pud", alias("map1") + ".PUD"}}},
        {"a real base spelling an alias keeps it against the aliases",
         {"a~1.b", "A~1.C"},
         {},
         {{"a~1.b", "A~1.B"}, {"A~1.C", "A~1.C"}}},
    };
    for (const Case& c : cases) {
        const Names named = nameFolder(c.hostNames, c.kept);
        EXPECT_EQ(named, c.expected) << c.what;
        std::set<std::string> distinct;
        for (const auto& [host, dos] : named) EXPECT_TRUE(distinct.insert(dos).second) << c.what << ": two " << dos;
    }
}

TEST(DosNaming, ANamingGivesTheNamesANamingOfTheSameFolderGaveBefore) {
    // Naming again with every name kept changes nothing, and the order of the names
    // given does not matter.
    std::vector<std::string> hostNames;
    for (int i = 0; i < 400; ++i) {
        const std::string base = "campaign-map-" + std::to_string(10000 + i * 37);
        hostNames.push_back(base + ".pud");
        if (i % 3 == 0) hostNames.push_back(base + ".txt");
        if (i % 7 == 0) hostNames.push_back(base + ".PUD");
    }
    const Names first = nameFolder(hostNames);
    std::vector<std::string> reversed(hostNames.rbegin(), hostNames.rend());
    EXPECT_EQ(nameFolder(reversed), first);
    EXPECT_EQ(nameFolder(hostNames, first), first);
}

TEST(DosNaming, TheAliasesOfABaseAreTheOnesItHasAlwaysHad) {
    // Names a user has seen, in listings and in files that name maps by their DOS
    // names: a faster way to work them out must give the same ones.
    struct Alias {
        const char* hostBase;
        unsigned level, attempt;
        const char* alias;
    };
    const std::vector<Alias> aliases = {
        {"campaign-map-000001", 0, 0, "CAMP~XJ4"},  {"campaign-map-000001", 0, 1, "CAMP~Y29"},
        {"campaign-map-000001", 0, 31, "CAMP~WUM"}, {"campaign-map-000001", 1, 0, "CAM~TQTV"},
        {"campaign-map-000001", 1, 100, "CAM~FM0W"}, {"campaign-map-000001", 2, 31, "CA~GX740"},
        {"campaign-map-000001", 4, 0, "~YELTULQ"},  {"campaign-map-000001", 5, 1, "~ZIINWM9"},  // past the last level: the last
        {"(2)east-west-conflict", 0, 0, "(2)E~EYU"}, {"(2)east-west-conflict", 1, 1, "(2)~OORI"},
        {"(2)east-west-conflict", 2, 100, "(2~DR9HX"},
    };
    for (const Alias& a : aliases)
        EXPECT_EQ(platform::dosnames::aliasBase(a.hostBase, a.level, a.attempt), a.alias)
            << a.hostBase << " at level " << a.level << ", attempt " << a.attempt;
}
