// The host directory seen as DOS: 8.3 names and aliases, wildcard matching, the
// directory search, name resolution and the naming of new files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/dos/dosdir.hpp"
#include "platform/dos/dosexec.hpp"
#include "platform/dos/dosfile.hpp"
#include "platform/dos/dosnames.hpp"
#include "platform/dos/dosview.hpp"
#include "platform/dos/textfile.hpp"
#include "platform/pc/keyboard.hpp"
#include "support/dos_search.hpp"
#include "support/temp_dir.hpp"

using namespace testing_support;
namespace attr = platform::attr;

namespace {

bool isDosNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// A name DOS could hold: 1..8 name characters, optionally a dot and 1..3 more.
bool isDosName(const std::string& name) {
    const std::size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    auto valid = [](const std::string& part, std::size_t max) {
        if (part.size() > max) return false;
        for (const char c : part)
            if (!isDosNameChar(c)) return false;
        return true;
    };
    return !base.empty() && valid(base, 8) && valid(ext, 3) && (dot == std::string::npos || !ext.empty());
}

std::vector<std::string> searchNames(std::string_view pattern) {
    std::vector<std::string> names;
    for (const Listed& l : search(pattern)) names.push_back(l.name);
    return names;
}

class DosDirectoryTest : public ::testing::Test {
protected:
    // A file put in the folder by other means: the view is read again, as a reload
    // would, so that the program sees it.
    void file(const std::string& name, const std::string& bytes = "") {
        writeFile(folder / name, bytes);
        platform::invalidateDirectoryView();
    }

    TempDir folder;
    CurrentDirectory inFolder{folder.path()};
};

}  // namespace

TEST(DosNames, HostNamesGiveValidNamesOrStableAliases) {
    // The aliases are pinned: listings and companions must not change between versions.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"map1.pud", "MAP1.PUD"},
        {"Map2.Pud", "MAP2.PUD"},
        {"MAP3.PUD", "MAP3.PUD"},
        {"readme", "README"},
        {"a~1.b", "A~1.B"},
        {"(2)east-west-conflict.pud", "(2)E~EYU.PUD"},  // long base
        {"longname1.pud", "LONG~K3V.PUD"},              // nine characters
        {"my map.pud", "MYMA~DTX.PUD"},                 // a blank
        {"a.b.pud", "AB~3GS.PUD"},                      // several dots: the last one counts
        {"x.pudding", "X.PU~"},                         // long extension: never a three-letter one
        {"christmas.pudding", "CHRI~PA3.PU~"},
        {"REAL.PUD~", "REAL.PU~"},
        {"notes.pudx", "NOTES.PU~"},
        {"a.p d", "A.PD~"},                             // a blank in the extension
        {".hidden.pud", "HIDD~879.PUD"},                // a leading dot belongs to the base
        {".hidden", "HIDD~879"},                        // ... and is no extension
        {"d\xc3\xa9j\xc3\xa0.pud", "DJ~NTS.PUD"},       // UTF-8 bytes are left out
        {"\xc3\xa9.pud", "~MM9.PUD"},                   // nothing valid before the hash
        {"map1.", "MAP1"},                              // an empty extension
        {"map1.p\xc3\xbc", "MAP1.P~"},
        {"map1.\xc3\xbc", "MAP1.~"},
    };
    for (const auto& [host, dos] : cases) {
        EXPECT_EQ(platform::dosNameOf(host), dos) << host;
        EXPECT_TRUE(isDosName(platform::dosNameOf(host))) << host;
    }
}

TEST(DosNames, CompanionsShareTheAliasBaseAndOtherBasesDiffer) {
    const std::string map = platform::dosNameOf("(2)east-west-conflict.pud");
    const std::string base = map.substr(0, map.find('.'));
    EXPECT_EQ(platform::dosNameOf("(2)east-west-conflict.txt"), base + ".TXT");
    EXPECT_EQ(platform::dosNameOf("(2)east-west-conflict.GIF"), base + ".GIF");
    EXPECT_EQ(platform::dosNameOf("(2)east-west-conflict.jpeg"), base + ".JP~");
    EXPECT_NE(platform::dosNameOf("(2)east-west-conflict2.pud"), map);
    EXPECT_NE(platform::dosNameOf("(2)east-west-Conflict.pud"), map);
}

TEST(DosNames, WildcardsMatchAsDosDoes) {
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"*.PUD", "MAP1.PUD", true},
        {"*.pud", "MAP1.PUD", true},
        {"*.PUD", "map1.pud", true},
        {"*.PUD", "(2)E~EYU.PUD", true},
        {"*.PUD", "MAP1.TXT", false},
        {"*.PUD", "PUD", false},
        {"*.PUD", "MAP1.PU", false},
        {"*.*", "README", true},
        {"*.*", "MAP1.PUD", true},
        {"*", "README", true},
        {"*", "MAP1.PUD", false},  // no dot: no extension
        {"MAP?.PUD", "MAP1.PUD", true},
        {"MAP?.PUD", "MAP.PUD", true},  // '?' also matches the blank padding
        {"MAP?.PUD", "MAP12.PUD", false},
        {"M*X.PUD", "MAP1.PUD", true},  // what follows '*' in its part is ignored
        {"*.P*", "MAP1.PCX", true},
        {"????????.???", "ANYTHING.TXT", true},
        {"MAP1.PUD", "MAP1.PUD", true},
        {"MAP1.PUD", "MAP2.PUD", false},
    };
    for (const auto& [pattern, name, matches] : cases)
        EXPECT_EQ(platform::dosPatternMatches(pattern, name), matches) << pattern << " " << name;
}

TEST_F(DosDirectoryTest, SearchDeliversDosNamesInHostOrderWithAttributes) {
    file("b.pud", "12345");
    file("A.PUD", "1");
    file("(2)east-west-conflict.pud", "123");
    file(".hidden.pud", "12");
    file("ro.pud", "1234");
    file("notes.txt", "n");
    file("c.PUD.bak");
    std::filesystem::create_directory(folder / "dir.pud");
    ::chmod((folder / "ro.pud").c_str(), 0444);
    const std::vector<Listed> expected = {
        {"(2)E~EYU.PUD", 3, attr::Archive},
        {"HIDD~879.PUD", 2, attr::Archive | attr::Hidden},
        {"A.PUD", 1, attr::Archive},
        {"B.PUD", 5, attr::Archive},
        {"DIR.PUD", 0, attr::Directory},
        {"RO.PUD", 4, attr::Archive | attr::ReadOnly},
    };
    EXPECT_EQ(search("*.PUD"), expected);

    // Hidden entries and directories only when the mask asks for them.
    EXPECT_EQ(search("*.PUD", 0),
              (std::vector<Listed>{expected[0], expected[2], expected[3], expected[5]}));
    EXPECT_EQ(search("*.PUD", attr::Directory),
              (std::vector<Listed>{expected[0], expected[2], expected[3], expected[4], expected[5]}));
}

// A view is of one folder: after a change of directory no name of the folder left
// behind is found, not even one a search of it still holds, and no look-up misses a
// name of the new one. A change that fails leaves the view as it was.
TEST_F(DosDirectoryTest, AChangeOfDirectoryShowsTheNewFolder) {
    file("left.pud");
    file("both.pud", "left");
    TempDir other;
    writeFile(other / "new.pud", "");
    writeFile(other / "both.pud", "new folder");
    ASSERT_EQ(searchNames("*.PUD"), (std::vector<std::string>{"BOTH.PUD", "LEFT.PUD"}));
    platform::DirSearch held;
    platform::SearchRec rec;
    ASSERT_EQ(held.findFirst("BOTH.PUD", attr::AnyFile, rec), 0);

    EXPECT_EQ(platform::changeDirectory((folder / "missing").string()), 3);
    EXPECT_TRUE(platform::isExistingFile("LEFT.PUD"));

    ASSERT_EQ(platform::changeDirectory(other.path().string()), 0);
    EXPECT_FALSE(platform::isExistingFile("LEFT.PUD"));
    EXPECT_EQ(platform::hostNameOf("NEW.PUD"), "new.pud");
    EXPECT_EQ(searchNames("*.PUD"), (std::vector<std::string>{"BOTH.PUD", "NEW.PUD"}));
    platform::ByteFile both;  // the check ends the test where it fails
    both.open("BOTH.PUD");
    char bytes[10] = {};
    both.read(bytes, sizeof bytes);
    EXPECT_EQ(std::string(bytes, sizeof bytes), "new folder");
    ASSERT_EQ(platform::changeDirectory(folder.path().string()), 0);
}

TEST_F(DosDirectoryTest, SearchEndsWithNoMoreFilesAndStaysEnded) {
    file("only.pud");
    platform::DirSearch dir;
    platform::SearchRec rec;
    EXPECT_EQ(dir.findFirst("*.TXT", attr::AnyFile, rec), platform::NoMoreFiles);
    EXPECT_EQ(dir.findFirst("*.PUD", attr::AnyFile, rec), 0);
    EXPECT_EQ(rec.name, "ONLY.PUD");
    EXPECT_EQ(dir.findNext(rec), platform::NoMoreFiles);
    EXPECT_EQ(dir.findNext(rec), platform::NoMoreFiles);
    EXPECT_EQ(rec.name, "ONLY.PUD");
}

TEST_F(DosDirectoryTest, SizesBeyondTheSignedRangeAreClamped) {
    file("huge.pud");
    std::filesystem::resize_file(folder / "huge.pud", 3ull << 30);  // sparse
    EXPECT_EQ(search("*.PUD"), (std::vector<Listed>{{"HUGE.PUD", INT32_MAX, attr::Archive}}));
}

TEST_F(DosDirectoryTest, NamesThatMeetKeepThemInByteOrderAndTheRestGetUniqueAliases) {
    file("MAP1.PUD", "upper");
    file("map1.pud", "lower");
    file("Map1.pud", "mixed");
    // A real file named like another file's alias keeps its name; the alias moves.
    file("my map.pud");
    file("myma~dtx.pud");
    const auto names = searchNames("*.PUD");
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "MAP1.PUD");
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const auto& name : names) EXPECT_TRUE(isDosName(name)) << name;
    EXPECT_EQ(platform::hostNameOf("MAP1.PUD"), "MAP1.PUD");
    EXPECT_EQ(platform::hostNameOf("MYMA~DTX.PUD"), "myma~dtx.pud");
    // Every delivered name leads back to a different host file.
    std::set<std::string> hosts;
    for (const auto& name : names) hosts.insert(platform::hostNameOf(name).value_or(""));
    EXPECT_EQ(hosts, (std::set<std::string>{"MAP1.PUD", "Map1.pud", "map1.pud", "my map.pud", "myma~dtx.pud"}));
}

TEST_F(DosDirectoryTest, CompanionsPairWithTheirOwnMapWhenAliasesCollide) {
    // The two long bases hash alike; the second one in byte order moves with all its files.
    ASSERT_EQ(platform::dosNameOf("longmap-000758.pud"), platform::dosNameOf("longmap-001050.pud"));
    file("longmap-000758.pud");
    file("longmap-001050.pud");
    file("longmap-001050.txt");
    // Bases that differ only in case are one base, as DOS sees them.
    file("(2)East-West.pud");
    file("(2)east-west.TXT");
    auto baseOf = [](const std::string& dos) { return dos.substr(0, dos.find('.')); };
    std::map<std::string, std::string> mapBase;  // host map -> DOS base
    for (const std::string& name : searchNames("*.PUD")) mapBase[*platform::hostNameOf(name)] = baseOf(name);
    ASSERT_EQ(mapBase.size(), 3u);
    EXPECT_EQ(platform::hostNameOf(mapBase["longmap-000758.pud"] + ".TXT"), std::nullopt);
    EXPECT_EQ(platform::hostNameOf(mapBase["longmap-001050.pud"] + ".TXT"), "longmap-001050.txt");
    EXPECT_EQ(platform::hostNameOf(mapBase["(2)East-West.pud"] + ".TXT"), "(2)east-west.TXT");
    EXPECT_EQ(platform::hostNameForNew(mapBase["longmap-000758.pud"] + ".TXT"), "longmap-000758.txt");
}

// Every host name of a folder full of names that compete for the same DOS names.
std::vector<std::string> competingNames() {
    std::vector<std::string> names = {"MAP1.PUD", "map1.pud", "Map1.txt", "map1.TXT", "map1.txt", "map1",
                                      "map1.", "map1.pudx", "map1.pudding", "map1.pu~", "my map.pud",
                                      "myma~dtx.pud", "myma~dtx.txt", "My Map.txt", "REAL.PUD~", "real.pu~",
                                      "\xc3\xa9.pud", "\xc3\xa8.pud", ".hidden", ".HIDDEN.txt",
                                      "map2.pudding", "Map2.pu~", "MAP2.PU~"};
    for (int i = 0; i < 300; ++i) {
        const std::string base = "longmap-" + std::to_string(100000 + i * 7);
        names.push_back(base + ".pud");
        if (i % 3 == 0) names.push_back(base + ".txt");
        if (i % 5 == 0) names.push_back(base + ".jpeg");
    }
    return names;
}

TEST(DosView, AliasesAreUniqueValidStableAndKeepEachBaseTogether) {
    const std::vector<std::string> names = competingNames();
    // The same names created in two orders give the same view.
    std::map<std::string, std::string> views[2];  // host name -> DOS name
    for (int order = 0; order < 2; ++order) {
        TempDir dir;
        for (std::size_t i = 0; i < names.size(); ++i)
            writeFile(dir / names[order == 0 ? i : names.size() - 1 - i], "");
        CurrentDirectory here(dir.path());
        for (const std::string& dos : searchNames("*.*")) {
            const auto host = platform::hostNameOf(dos);
            ASSERT_TRUE(host.has_value()) << dos;
            views[order][*host] = dos;
        }
        for (const std::string& dos : searchNames("*")) views[order][*platform::hostNameOf(dos)] = dos;
        platform::invalidateDirectoryView();
    }
    EXPECT_EQ(views[0], views[1]);
    const auto& view = views[0];
    ASSERT_EQ(view.size(), names.size()) << "every host name is in the view";

    std::map<std::string, std::set<std::string>> hostBasesOf;  // DOS base -> upper host bases
    std::set<std::string> dosNames;
    for (const auto& [host, dos] : view) {
        EXPECT_TRUE(isDosName(dos)) << host << " " << dos;
        // A host name in DOS form keeps it, whatever else spells it in another case:
        // looking such a name up by DOS name alone is enough.
        if (isDosName(host)) {
            EXPECT_EQ(dos, host);
        }
        EXPECT_TRUE(dosNames.insert(dos).second) << "two files named " << dos;
        // The base ends at the last dot that follows something other than dots.
        const std::size_t dot = host.rfind('.');
        const bool hasExtension = dot != std::string::npos && dot > host.find_first_not_of('.');
        std::string upperBase;
        for (const char c : host.substr(0, hasExtension ? dot : host.size()))
            upperBase.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        hostBasesOf[dos.substr(0, dos.find('.'))].insert(upperBase);
        // An extension DOS cannot hold never passes for one it can.
        if (hasExtension && host.size() - dot - 1 > 3) {
            EXPECT_EQ(dos.back(), '~') << host;
        }
    }
    for (const auto& [dosBase, hostBases] : hostBasesOf)
        EXPECT_EQ(hostBases.size(), 1u) << dosBase << " holds files of " << hostBases.size() << " bases";
    // Companions stay with their map.
    for (int i = 0; i < 300; i += 3) {
        const std::string base = "longmap-" + std::to_string(100000 + i * 7);
        const std::string map = view.at(base + ".pud");
        EXPECT_EQ(view.at(base + ".txt"), map.substr(0, map.find('.')) + ".TXT") << base;
    }
}

TEST_F(DosDirectoryTest, NamesBeyondAPrefixsAliasSpaceAreAllListed) {
    // More names sharing "IMG_" and an extension than three hash characters can tell
    // apart: the rest take shorter prefixes with longer hashes.
    constexpr int Pictures = 50000;
    char name[32];
    for (int i = 0; i < Pictures; ++i) {
        std::snprintf(name, sizeof name, "IMG_%05d.jpeg", i);
        file(name);
    }
    file("rivers.pud");
    file("(2)east-west-conflict.pud");
    const std::vector<std::string> all = searchNames("*.*");
    EXPECT_EQ(all.size(), Pictures + 2u);
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
    EXPECT_EQ(searchNames("*.JP~").size(), static_cast<std::size_t>(Pictures));
    EXPECT_EQ(searchNames("*.PUD"), (std::vector<std::string>{"(2)E~EYU.PUD", "RIVERS.PUD"}));
    EXPECT_EQ(platform::hostNameOf(all.back()).has_value(), true);
}

// The view's entries come in host byte order whatever order the folder listed them
// in: names that are the start of others, long prefixes shared by most names and not
// by all, or by some names beyond the prefix of all, names that differ only past 8 or
// 16 shared bytes, bytes beyond ASCII.
TEST(DosView, EntriesComeInByteOrderWhateverOrderTheFolderListedThem) {
    std::vector<std::string> sharedPrefix{"QUORLAN.CFG", "README"};
    for (int i = 1; i <= 300; ++i) sharedPrefix.push_back("campaign-map-" + std::to_string(100000 + i * 7) + ".pud");
    const std::vector<std::vector<std::string>> folders = {
        sharedPrefix,
        {"a", "a.", "a.b", "ab", "a-", "a~", "a.pud", "a.pud~", "A", "A.PUD", "b"},
        {"sixteen-bytes-ab", "sixteen-bytes-ab.pud", "sixteen-bytes-abc", "sixteen-bytes-aa",
         "eight-by", "eight-byX", "eight-bz", "eight-by.pud", "sixteen-bytes-ab\xc3\xa9"},
        {"lone", "long-shared-part-one-2", "long-shared-part-one-1", "long-shared-part-two", "long-shared-part-",
         "long-shared-part-one-and-more-than-eight-2", "long-shared-part-one-and-more-than-eight-1"},
        {"\xc3\xa9t\xc3\xa9.pud", "\xc3\xa9t\xc3\xa8.pud", "zebra.pud", "Zebra.pud", "~tilde", "\x7f.pud", ".hidden", "..."},
    };
    for (const auto& names : folders) {
        std::vector<std::string> expected = names;
        std::sort(expected.begin(), expected.end());
        for (unsigned seed = 1; seed <= 3; ++seed) {
            std::vector<std::string> listed = names;
            std::shuffle(listed.begin(), listed.end(), std::mt19937(seed));
            platform::dosview::View view;
            for (const std::string& name : listed) view.add(name, attr::Archive);
            view.finish();
            std::vector<std::string> got;
            for (std::size_t i = 0; i < view.slots(); ++i) got.emplace_back(view.hostName(i));
            EXPECT_EQ(got, expected) << "listed from " << listed.front() << " on";
        }
    }
}

// Past half of a prefix's first alias space, names go on at the next level; files the
// program creates there are named at once (the others keeping theirs), each with a DOS
// name of its own.
TEST(DosView, NewcomersBesideAFilledAliasSpaceAreNamedAtOnce) {
    constexpr int Maps = 30000;  // more than half of the 46,656 aliases "CAMP~" has
    platform::dosview::View view;
    char name[40];
    for (int i = 0; i < Maps; ++i) {
        std::snprintf(name, sizeof name, "campaign-map-%05d.pud", i);
        view.add(name, attr::Archive);
    }
    view.finish();
    std::map<std::string, std::string> before;
    for (std::size_t i = 0; i < view.slots(); ++i) before[std::string(view.hostName(i))] = view.dosName(i);
    EXPECT_EQ(before.at("campaign-map-00000.pud").substr(0, 5), "CAMP~");
    EXPECT_EQ(before.at("campaign-map-29999.pud").substr(0, 4), "CAM~") << "the next level's prefix";

    for (const char* created : {"campaign-map-new.pud", "campaign-map-00007.txt", "campaign-map-other.txt"}) {
        view.add(created, attr::Archive);
        EXPECT_TRUE(view.finished()) << created << " named without naming the folder again";
    }
    view.remove("campaign-map-00003.pud");
    std::set<std::string> dosNames;
    for (std::size_t i = 0; i < view.slots(); ++i) {
        if (view.gone(i)) continue;
        const std::string host(view.hostName(i));
        const std::string dos(view.dosName(i));
        EXPECT_TRUE(isDosName(dos)) << host << " " << dos;
        EXPECT_TRUE(dosNames.insert(dos).second) << "two files named " << dos;
        EXPECT_EQ(view.findDosName(dos), i) << dos;
        if (const auto it = before.find(host); it != before.end()) {
            EXPECT_EQ(dos, it->second) << host;
        }
    }
    const std::string map = before.at("campaign-map-00007.pud");
    EXPECT_EQ(view.dosName(*view.findHostName("campaign-map-00007.txt")), map.substr(0, map.find('.')) + ".TXT");
}

TEST_F(DosDirectoryTest, NamesResolveCaseInsensitivelyAndThroughAliases) {
    file("map1.pud");
    file("(2)east-west-conflict.pud");
    file("Notes.Txt");
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"MAP1.PUD", "map1.pud"},
        {"map1.pud", "map1.pud"},
        {"Map1.Pud", "map1.pud"},
        {"MAP1.PUD     ", "map1.pud"},  // the blank padding of a catalogue name
        {"NOTES.TXT", "Notes.Txt"},
        {"(2)E~EYU.PUD", "(2)east-west-conflict.pud"},
        {"(2)e~eyu.pud", "(2)east-west-conflict.pud"},
        {"(2)east-west-conflict.pud", "(2)east-west-conflict.pud"},  // the host name itself
        {"MAP2.PUD", std::nullopt},
        {"MAP1.TXT", std::nullopt},
        {"", std::nullopt},
        {"sub/any.pud", "sub/any.pud"},  // a host path is taken as it is
    };
    for (const auto& [name, host] : cases) EXPECT_EQ(platform::hostNameOf(name), host) << "'" << name << "'";
}

TEST_F(DosDirectoryTest, NewFilesTakeTheBaseAndExtensionCaseOfTheirMap) {
    file("map1.pud");
    file("MAPB.PUD");
    file("Map3.Pud");
    file("map4.001");
    file("(2)east-west-conflict.pud");
    file("notes.txt");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"MAP1.TXT", "map1.txt"},
        {"MAPB.TXT", "MAPB.TXT"},
        {"MAP3.TXT", "Map3.Txt"},
        {"MAP4.TXT", "map4.txt"},  // no letters in the extension: the base's case
        {"(2)E~EYU.TXT", "(2)east-west-conflict.txt"},
        {"NOTES.TXT", "notes.txt"},  // an existing file is itself
        {"BRINDEX.TXT", "BRINDEX.TXT"},
        {"sub/x.txt", "sub/x.txt"},
    };
    for (const auto& [dos, host] : cases) EXPECT_EQ(platform::hostNameForNew(dos), host) << dos;
}

TEST_F(DosDirectoryTest, ANewFileNeverTakesOverAHostFileShownUnderAnotherName) {
    // map1.pud collides with MAP1.PUD and is aliased; its companion name map1.txt
    // already exists as MAP1.TXT, so a new file for the alias is not put there.
    file("MAP1.PUD");
    file("map1.pud");
    file("map1.txt", "keep");
    const std::string alias = searchNames("*.PUD").at(1);
    const std::string aliasText = alias.substr(0, alias.find('.')) + ".TXT";
    EXPECT_EQ(platform::hostNameForNew(aliasText), aliasText);
}

TEST_F(DosDirectoryTest, CreatedAndErasedFilesShowAtOnce) {
    file("map1.pud");
    EXPECT_EQ(searchNames("*.TXT"), std::vector<std::string>{});
    platform::TextFile text;
    text.assign("MAP1.TXT");
    text.rewrite();
    text.writeLine("A map");
    text.close();
    EXPECT_TRUE(std::filesystem::exists(folder / "map1.txt"));
    EXPECT_EQ(platform::hostNameOf("MAP1.TXT"), "map1.txt");
    EXPECT_EQ(searchNames("*.TXT"), std::vector<std::string>{"MAP1.TXT"});
    platform::eraseFile("MAP1.TXT");
    EXPECT_EQ(platform::hostNameOf("MAP1.TXT"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(folder / "map1.txt"));
}

// The view is read once and trusted: the program's own changes show at once without
// reading the folder again; what a child program or another program did shows once
// the view is refreshed (after the child, on a reload), with one read.
TEST_F(DosDirectoryTest, TheFolderIsReadAgainOnlyWhereItMayHaveChangedByOtherMeans) {
    auto writeText = [](const char* name) {
        platform::TextFile text;
        text.assign(name);
        text.rewrite();
        text.writeLine("new text");
        text.close();
    };
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> listed;  // every name afterwards, hidden ones included
        std::uint64_t reads;
    } cases[] = {
        {"a file created", [&] { writeText("MAP2.TXT"); }, {"MAP2.TXT", "ADDMAP", "MAP1.PUD", "MAP1.TXT"}, 0},
        {"a file rewritten", [&] { writeText("MAP1.TXT"); }, {"ADDMAP", "MAP1.PUD", "MAP1.TXT"}, 0},
        {"a file erased", [] { platform::eraseFile("MAP1.TXT"); }, {"ADDMAP", "MAP1.PUD"}, 0},
        {"a child program adding a map", [] { ASSERT_EQ(platform::executeProgram("ADDMAP", ""), 0); },
         {"ADDMAP", "MAP1.PUD", "MAP1.TXT", "NEW.PUD"}, 1},
        {"another program's map, before a reload",
         [] { writeFile(std::filesystem::current_path() / "other.pud", ""); },
         {"ADDMAP", "MAP1.PUD", "MAP1.TXT"}, 0},
        {"another program's map, after a reload",
         [] {
             writeFile(std::filesystem::current_path() / "other.pud", "");
             platform::invalidateDirectoryView();
         },
         {"ADDMAP", "MAP1.PUD", "MAP1.TXT", "OTHER.PUD"}, 1},
    };
    for (const auto& c : cases) {
        TempDir dir;
        CurrentDirectory inDir(dir.path());
        writeFile(dir / "map1.pud", "");
        writeFile(dir / "map1.txt", "old text");
        writeFile(dir / "addmap", "#!/bin/sh\n: > new.pud\n");
        ::chmod((dir / "addmap").c_str(), 0755);
        platform::invalidateDirectoryView();
        ASSERT_EQ(searchNames("*.*").size(), 3u) << c.what;

        const std::uint64_t before = platform::dosview::directoryReads();
        c.change();
        std::vector<std::string> names;
        for (const Listed& l : search("*.*", attr::AnyFile)) names.push_back(l.name);
        EXPECT_EQ(names, c.listed) << c.what;
        EXPECT_EQ(platform::dosview::directoryReads() - before, c.reads) << c.what;
        // Every name listed is there.
        for (const std::string& name : names) EXPECT_TRUE(platform::isExistingFile(name)) << c.what << ": " << name;
    }
    platform::invalidateDirectoryView();
}

// A search goes on through the names it found while the program changes the folder:
// an erased map is passed over, a new one waits for the next search.
TEST_F(DosDirectoryTest, ASearchGoesOnThroughItsNamesWhileTheProgramChangesTheFolder) {
    for (const char* name : {"map1.pud", "map2.pud", "map3.pud"}) file(name);
    platform::DirSearch dir;
    platform::SearchRec rec;
    ASSERT_EQ(dir.findFirst("*.PUD", attr::AnyFile, rec), 0);
    EXPECT_EQ(rec.name, "MAP1.PUD");
    platform::eraseFile("MAP2.PUD");
    platform::TextFile text;
    text.assign("MAP4.PUD");
    text.rewrite();
    text.close();
    EXPECT_EQ(searchNames("*.PUD"), (std::vector<std::string>{"MAP4.PUD", "MAP1.PUD", "MAP3.PUD"}));  // host order
    ASSERT_EQ(dir.findNext(rec), 0);
    EXPECT_EQ(rec.name, "MAP3.PUD");
    EXPECT_EQ(dir.findNext(rec), platform::NoMoreFiles);
}

// Long names whose first aliases collide, in groups of two or more, and companions,
// case variants and real names that spell an alias: a folder where every erase,
// creation and reread could move a name.
std::vector<std::string> collidingNames() {
    std::map<std::string, std::vector<std::string>> byAlias;
    char name[32];
    for (int i = 0; i < 20000; ++i) {
        std::snprintf(name, sizeof name, "campaign-map-%05d", i);
        byAlias[platform::dosNameOf(std::string(name) + ".pud")].push_back(name);
    }
    std::vector<std::string> names;
    for (const auto& [alias, bases] : byAlias) {
        if (bases.size() < 2) continue;
        for (const std::string& base : bases) {
            names.push_back(base + ".pud");
            names.push_back(base + ".txt");
        }
        std::string spelled = alias.substr(0, alias.find('.'));
        for (char& c : spelled) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        names.push_back(spelled + ".pud");
        if (names.size() > 60) break;
    }
    for (const char* other : {"MAP1.PUD", "map1.pud", "Map1.txt", "map1.pudding", "Campaign-Map-00002.PUD"})
        names.push_back(other);
    return names;
}

// Every present file is under a valid DOS name of its own that leads back to it, and no
// DOS base holds files of two host bases.
void expectSoundView(const std::string& when) {
    const auto view = platform::dosview::current();
    std::map<std::string, std::string> ownerOf;  // DOS base -> upper-cased host base
    std::set<std::string> dosNames;
    for (std::size_t i = 0; i < view->slots(); ++i) {
        if (view->gone(i)) continue;
        const std::string dos(view->dosName(i));
        const std::string host(view->hostName(i));
        EXPECT_TRUE(isDosName(dos)) << when << ": " << host << " as " << dos;
        EXPECT_TRUE(dosNames.insert(dos).second) << when << ": two files named " << dos;
        EXPECT_EQ(platform::hostNameOf(dos), host) << when << ": " << dos;
        const std::string base = platform::dosnames::upper(platform::dosnames::hostBase(host));
        const auto [owner, fresh] = ownerOf.emplace(dos.substr(0, dos.find('.')), base);
        EXPECT_TRUE(fresh || owner->second == base) << when << ": " << dos << " holds " << owner->second << " and " << base;
    }
}

std::map<std::string, std::string> dosNamesByHost() {
    std::map<std::string, std::string> names;
    const auto view = platform::dosview::current();
    for (std::size_t i = 0; i < view->slots(); ++i)
        if (!view->gone(i)) names[std::string(view->hostName(i))] = view->dosName(i);
    return names;
}

// Random erases and creations, by the program and by others, and rereads, in folders
// of colliding names: a file's DOS name never changes while it is there.
TEST(DosView, AFilesDosNameStaysWithItWhileItIsThere) {
    const std::vector<std::string> pool = collidingNames();
    ASSERT_GT(pool.size(), 40u);
    for (unsigned seed = 1; seed <= 6; ++seed) {
        TempDir dir;
        CurrentDirectory here(dir.path());
        std::mt19937 random(seed);
        for (const std::string& name : pool)
            if (random() % 2 == 0) writeFile(dir / name, "");
        platform::forgetDirectoryView();
        auto before = dosNamesByHost();
        for (int step = 0; step < 80; ++step) {
            const std::string& name = pool[random() % pool.size()];
            const bool present = std::filesystem::exists(dir / name);
            std::string what;
            switch (random() % 5) {
            case 0:  // the program erases a file under its DOS name
                if (!present) continue;
                what = "erase " + name;
                platform::eraseFile(before.at(name));
                break;
            case 1: {  // the program creates a file under the name the view gives
                if (present) continue;
                what = "create " + name;
                writeFile(dir / name, "");
                platform::noteFileCreated(name);
                break;
            }
            case 2:  // another program adds or removes it; a key later, it is seen
                what = "another program's change of " + name;
                if (present) {
                    std::filesystem::remove(dir / name);
                } else {
                    writeFile(dir / name, "");
                }
                platform::keyboard().push('x');
                platform::keyboard().pop();
                break;
            case 3:
                what = "reread";
                platform::invalidateDirectoryView();
                break;
            default:
                what = "look-up";
                break;
            }
            expectSoundView("seed " + std::to_string(seed) + ", " + what);
            const auto after = dosNamesByHost();
            for (const auto& [host, dos] : after) {
                const auto earlier = before.find(host);
                if (earlier != before.end()) {
                    EXPECT_EQ(dos, earlier->second) << "seed " << seed << ", " << what << ": " << host;
                }
            }
            for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
                EXPECT_TRUE(after.contains(entry.path().filename().string())) << what << ": " << entry.path().filename();
            EXPECT_EQ(after.size(), static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.path()),
                                                                           std::filesystem::directory_iterator())))
                << what;
            before = after;
        }
    }
    platform::forgetDirectoryView();
}

// The collision rule decides only when the view is first built: a base that arrives
// later, or that is read again, never takes an alias a present base holds.
TEST_F(DosDirectoryTest, AnAliasStaysWhenTheNameItCollidedWithIsErased) {
    ASSERT_EQ(platform::dosNameOf("campaign-map-00002.pud"), platform::dosNameOf("campaign-map-08158.pud"));
    for (const char* name : {"campaign-map-00002.pud", "campaign-map-08158.pud", "campaign-map-13078.pud",
                             "campaign-map-08158.txt"})
        file(name);
    const std::vector<std::string> rows = searchNames("*.PUD");
    ASSERT_EQ(rows.size(), 3u);
    platform::eraseFile(rows[0]);
    EXPECT_EQ(platform::hostNameOf(rows[1]), "campaign-map-08158.pud");
    EXPECT_EQ(platform::hostNameOf(rows[2]), "campaign-map-13078.pud");
    platform::invalidateDirectoryView();  // a reload
    EXPECT_EQ(searchNames("*.PUD"), (std::vector<std::string>{rows[1], rows[2]}));
    // The freed alias goes to a newcomer; the others stay.
    file("campaign-map-00002.pud");
    platform::eraseFile(rows[1]);
    EXPECT_EQ(platform::hostNameOf(rows[2]), "campaign-map-13078.pud");
    EXPECT_EQ(platform::hostNameOf(rows[1].substr(0, rows[1].find('.')) + ".TXT"), "campaign-map-08158.txt");
    EXPECT_FALSE(std::filesystem::exists(folder / "campaign-map-08158.pud"));
    EXPECT_TRUE(std::filesystem::exists(folder / "campaign-map-13078.pud"));
    // A real name spelling a held alias takes an alias of its own until a fresh start.
    std::string spelled = rows[2].substr(0, rows[2].find('.')) + ".pud";
    for (char& c : spelled) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    file(spelled);
    EXPECT_EQ(platform::hostNameOf(rows[2]), "campaign-map-13078.pud");
    EXPECT_NE(dosNamesByHost().at(spelled), rows[2]);
    platform::forgetDirectoryView();
    EXPECT_EQ(dosNamesByHost().at(spelled), rows[2]);
}

// What another program does to the folder is seen at the first need after a key (one
// look at the folder's change time), or when a name the view lacks is looked up.
TEST_F(DosDirectoryTest, AnotherProgramsChangesAreSeenAfterAKeyOrWhenANameIsMissing) {
    file("map1.pud");
    ASSERT_EQ(searchNames("*.*"), std::vector<std::string>{"MAP1.PUD"});
    const std::uint64_t before = platform::dosview::directoryReads();
    // The same tick of the file system's clock would hide the change.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    writeFile(folder / "war2edit.exe", "");
    writeFile(folder / "map2.pud", "");
    EXPECT_TRUE(platform::isExistingFile("WAR2EDIT.EXE")) << "a missing name is looked for once more";
    EXPECT_EQ(searchNames("*.PUD"), (std::vector<std::string>{"MAP1.PUD", "MAP2.PUD"}));
    EXPECT_EQ(platform::dosview::directoryReads() - before, 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::filesystem::remove(folder / "map2.pud");
    EXPECT_EQ(searchNames("*.PUD"), std::vector<std::string>{"MAP1.PUD"});  // a hit gone is passed over
    EXPECT_EQ(platform::dosview::directoryReads() - before, 1u) << "no key since";
    platform::keyboard().push('x');
    platform::keyboard().pop();
    EXPECT_EQ(searchNames("*.PUD"), std::vector<std::string>{"MAP1.PUD"});
    EXPECT_EQ(searchNames("*.PUD"), std::vector<std::string>{"MAP1.PUD"});
    EXPECT_EQ(platform::dosview::directoryReads() - before, 2u);
    // The first search after a key lists the folder afresh even where its change time
    // stayed (a coarse clock can hide a change): a reload shows the folder as it is.
    platform::keyboard().push('x');
    platform::keyboard().pop();
    EXPECT_TRUE(platform::isExistingFile("MAP1.PUD"));
    EXPECT_EQ(platform::dosview::directoryReads() - before, 2u) << "a look-up after a key looks at the change time";
    EXPECT_EQ(searchNames("*.PUD"), std::vector<std::string>{"MAP1.PUD"});
    EXPECT_EQ(searchNames("*.PUD"), std::vector<std::string>{"MAP1.PUD"});
    EXPECT_EQ(platform::dosview::directoryReads() - before, 3u);
    // The program's own erase is taken in without a read, and another program's change
    // after it is still seen at the next key.
    platform::eraseFile("MAP1.PUD");
    EXPECT_FALSE(platform::isExistingFile("MAP1.PUD"));
    EXPECT_TRUE(platform::isExistingFile("WAR2EDIT.EXE"));
    EXPECT_EQ(platform::dosview::directoryReads() - before, 3u) << "the own erase";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::filesystem::remove(folder / "war2edit.exe");
    platform::keyboard().push('x');
    platform::keyboard().pop();
    EXPECT_FALSE(platform::isExistingFile("WAR2EDIT.EXE")) << "removed by another program after the own erase";
    EXPECT_EQ(platform::dosview::directoryReads() - before, 4u);
}

// A file the program creates is named in the view as it stands; where it competes with
// no name a file holds, every DOS name is then the one a fresh start gives (a real name
// that spells a held alias is the other case, above).
TEST_F(DosDirectoryTest, FilesTheProgramCreatesGetTheNamesAFreshReadGives) {
    for (const char* name : {"(2)East-West.pud", "longmap-000758.pud", "longmap-001050.pud", "map1.pud"}) file(name);
    auto listing = [] {
        std::map<std::string, std::string> hostOf;
        for (const Listed& l : search("*.*", attr::AnyFile)) hostOf[l.name] = *platform::hostNameOf(l.name);
        return hostOf;
    };
    for (const std::string& created : {std::string("zzz.pud"), std::string(".BRINDEX.TXT~abc123"),
                                       std::string("longmap-000999.pud"), std::string("Map1.txt"),
                                       std::string("(2)east-west.TXT")}) {
        listing();  // the view as the program has it
        writeFile(folder / created, "");
        platform::noteFileCreated(created);
        const auto seen = listing();
        platform::forgetDirectoryView();
        EXPECT_EQ(seen, listing()) << created;
    }
}

TEST_F(DosDirectoryTest, ResolvingTheCompanionsOfAThousandMapsReadsTheDirectoryOnce) {
    for (int i = 0; i < 1000; ++i) file("map" + std::to_string(i) + ".pud");
    const std::uint64_t before = platform::dosview::directoryReads();
    int found = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::string base = "MAP" + std::to_string(i) + ".";
        for (const char* ext : {"PUD", "TXT", "JPG", "GIF"}) found += platform::hostNameOf(base + ext).has_value();
    }
    EXPECT_EQ(found, 1000);
    EXPECT_EQ(platform::dosview::directoryReads() - before, 1u) << "4000 lookups";
}

// Erasures from the middle of a folder, a creation between them: the listing, every
// look-up by DOS and by host name, and every position the view gives are those of the
// folder read afresh.
TEST_F(DosDirectoryTest, AFolderErasedFromInTheMiddleShowsWhatAFreshReadGives) {
    ASSERT_EQ(platform::dosNameOf("campaign-map-00002.pud"), platform::dosNameOf("campaign-map-08158.pud"));
    for (const char* name : {"campaign-map-00002.pud", "campaign-map-08158.pud", "campaign-map-08158.txt", "map1.pud",
                             "map2.pud", "map2.txt", "Map3.pud", "map4.pud", "zeta.pud"})
        file(name);
    struct Row {
        std::string dos, host;
        bool operator==(const Row&) const = default;
    };
    const auto listing = [] {
        std::vector<Row> rows;
        for (const Listed& l : search("*.*")) rows.push_back({l.name, platform::hostNameOf(l.name).value_or("?")});
        return rows;
    };
    // Each present entry found again at its own position, by either name; and the
    // folder as it is on the disk.
    const auto expectSound = [this](const std::string& when) {
        const auto view = platform::dosview::current();
        std::set<std::string> hosts;
        std::size_t present = 0;
        for (std::size_t i = 0; i < view->slots(); ++i) {
            if (view->gone(i)) {
                EXPECT_FALSE(view->findHostName(view->hostName(i))) << when << ": " << view->hostName(i) << " is gone";
                continue;
            }
            ++present;
            hosts.emplace(view->hostName(i));
            EXPECT_EQ(view->findDosName(view->dosName(i)), i) << when << ": " << view->dosName(i);
            EXPECT_EQ(view->findHostName(view->hostName(i)), i) << when << ": " << view->hostName(i);
            const std::string_view dos = view->dosName(i);
            EXPECT_LE(view->findDosBase(dos.substr(0, dos.find('.'))).value_or(view->slots()), i) << when;
        }
        EXPECT_EQ(present, hosts.size()) << when;
        std::set<std::string> onDisk;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            onDisk.insert(entry.path().filename().string());
        EXPECT_EQ(hosts, onDisk) << when;
    };
    const std::vector<Row> before = listing();
    const auto dosOf = [&before](const std::string& host) {
        for (const Row& row : before)
            if (row.host == host) return row.dos;
        return std::string();
    };
    const std::string kept = dosOf("campaign-map-08158.pud"), keptText = dosOf("campaign-map-08158.txt");

    const std::uint64_t reads = platform::dosview::directoryReads();
    // One erased and one created, then several of each.
    platform::eraseFile("MAP1.PUD");
    writeFile(folder / "map0.pud", "");
    platform::noteFileCreated("map0.pud");
    expectSound("one erased, one created");
    EXPECT_EQ(platform::hostNameOf("MAP0.PUD"), "map0.pud");
    EXPECT_FALSE(platform::hostNameOf("MAP1.PUD"));
    platform::eraseFile("MAP2.PUD");
    platform::eraseFile(dosOf("campaign-map-00002.pud"));
    expectSound("two erased");
    EXPECT_FALSE(platform::hostNameOf("MAP2.PUD"));
    EXPECT_FALSE(platform::isExistingFile("map2.pud"));
    EXPECT_FALSE(platform::hostNameOf("campaign-map-00002.pud"));
    EXPECT_EQ(platform::hostNameOf("MAP2.TXT"), "map2.txt");
    EXPECT_EQ(platform::hostNameOf("map3.pud"), "Map3.pud");
    EXPECT_EQ(platform::hostNameOf(kept), "campaign-map-08158.pud") << "an alias stays with its file";
    EXPECT_EQ(platform::hostNameOf("campaign-map-08158.txt"), "campaign-map-08158.txt");
    EXPECT_EQ(searchNames("MAP?.PUD"), (std::vector<std::string>{"MAP3.PUD", "MAP0.PUD", "MAP4.PUD"})) << "host order";

    writeFile(folder / "map2.pud", "");
    platform::noteFileCreated("map2.pud");
    EXPECT_EQ(platform::hostNameOf("MAP2.PUD"), "map2.pud");
    platform::eraseFile("MAP3.PUD");
    platform::eraseFile(keptText);
    platform::eraseFile("ZETA.PUD");
    expectSound("created and erased again");
    // No file of theirs is left for a new name to take its spelling from.
    EXPECT_EQ(platform::hostNameForNew("ZETA.TXT"), "ZETA.TXT");
    EXPECT_EQ(platform::hostNameForNew("MAP3.TXT"), "MAP3.TXT");
    EXPECT_EQ(platform::hostNameForNew("MAP2.TXT"), "map2.txt");
    EXPECT_FALSE(platform::hostNameOf(keptText));
    EXPECT_EQ(platform::hostNameOf(kept), "campaign-map-08158.pud");

    const std::vector<Row> seen = listing();
    EXPECT_EQ(seen.size(), before.size() - 4);
    EXPECT_EQ(platform::dosview::directoryReads(), reads) << "the view was changed, not read again";
    platform::invalidateDirectoryView();
    EXPECT_EQ(seen, listing()) << "the folder read again";
    expectSound("read again");
}

// Aliases are given as entries are asked about; whatever is asked first (an entry's
// name, a look-up by DOS name that is there or not, one by DOS base), every entry ends
// with the name a naming of the whole folder at once gives it, and every look-up while
// aliases wait finds what it finds in the whole view.
TEST(DosView, AliasesGivenOnDemandAreThoseOfAWholeNaming) {
    std::vector<std::string> names = competingNames();
    for (int i = 0; i < 200; ++i) names.push_back("campaign-map-" + std::to_string(10000 + i * 13) + (i % 4 ? ".pud" : ".txt"));
    const auto build = [&names](platform::dosview::View& view) {
        for (const std::string& name : names) view.add(name, attr::Archive);
        view.finish();
    };
    platform::dosview::View whole;
    build(whole);
    ASSERT_FALSE(whole.findDosBase("NOSUCH"));  // gives every alias at once
    std::vector<std::string> wholeNames;
    for (std::size_t i = 0; i < whole.slots(); ++i) wholeNames.emplace_back(whole.dosName(i));
    // Keys to look up: every name there, each with an extension that is not, and bases.
    std::vector<std::string> probes;
    for (const std::string& dos : wholeNames) {
        probes.push_back(dos);
        probes.push_back(dos.substr(0, dos.find('.')) + ".ZZZ");
    }
    probes.push_back("CAMPAI~9.PUD");
    probes.push_back("NOSUCH~1.TXT");
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::mt19937 random(seed);
        platform::dosview::View lazy;
        build(lazy);
        for (int step = 0; step < 40; ++step) {
            const std::size_t pick = random() % (wholeNames.size() + probes.size());
            if (pick < wholeNames.size()) {
                EXPECT_EQ(lazy.dosName(pick), wholeNames[pick]) << "seed " << seed << ", entry " << pick;
            } else {
                const std::string& probe = probes[pick - wholeNames.size()];
                EXPECT_EQ(lazy.findDosName(probe), whole.findDosName(probe)) << "seed " << seed << ": " << probe;
            }
        }
        if (seed % 2 == 0) {
            EXPECT_EQ(lazy.findDosBase("MAP1"), whole.findDosBase("MAP1")) << "seed " << seed;
        }
        for (std::size_t i = 0; i < lazy.slots(); ++i)
            EXPECT_EQ(lazy.dosName(i), wholeNames[i]) << "seed " << seed << ", entry " << i;
        for (const std::string& probe : probes)
            EXPECT_EQ(lazy.findDosName(probe), whole.findDosName(probe)) << "seed " << seed << ": " << probe;
    }
}
