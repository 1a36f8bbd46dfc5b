// The DOS view of a Windows folder: what only the Windows host does, through the DOS
// services the programs use. Names cross as UTF-16 (host names in UTF-8 above it, in
// code page 437 on the DOS side); the read-only mark and the hidden attribute are the
// file's own; files written whole replace their name through MoveFileEx.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dosattr.hpp"
#include "platform/dos/dosdir.hpp"
#include "platform/dos/dosenv.hpp"
#include "platform/dos/dosfile.hpp"
#include "platform/dos/textfile.hpp"
#include "platform/host/doserrors.hpp"
#include "platform/host/hostfiles.hpp"
#include "platform/host/hostwrite.hpp"
#include "platform/host/unfinishedfiles.hpp"
#include "platform/pc/runtime.hpp"
#include "support/dos_search.hpp"

namespace attr = platform::attr;
namespace fs = std::filesystem;
using testing_support::Listed;
using testing_support::search;

namespace {

// "é" in UTF-8 for the host, 82h in code page 437.
const std::string EAcute = "\xC3\xA9";

fs::path utf8Path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void setAttribute(const fs::path& path, DWORD attribute) {
    ::SetFileAttributesW(path.c_str(), ::GetFileAttributesW(path.c_str()) | attribute);
}

int codeOf(const std::function<void()>& operation) {
    {
        platform::IoCheckOff unchecked;
        operation();
    }
    return platform::ioResult();
}

// A folder of its own for each test (its name holds a character beyond ASCII, so
// that the folder's path crosses as UTF-16 too), the current directory meanwhile.
class DosViewOnWindows : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / utf8Path("quorlan-caf" + EAcute + "-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(folder);
        fs::create_directory(folder);
        previous = fs::current_path();
        fs::current_path(folder);
        platform::forgetDirectoryView();
    }
    void TearDown() override {
        platform::forgetDirectoryView();
        fs::current_path(previous);
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(folder);
    }
    // A file put there by other means, which the view then reads again.
    void file(const std::string& name, const std::string& bytes = "") {
        writeFile(folder / utf8Path(name), bytes);
        platform::invalidateDirectoryView();
    }

    fs::path folder;
    fs::path previous;
};

TEST_F(DosViewOnWindows, SearchShowsTheFolderAsDosWouldWithItsAttributes) {
    file("b.pud", "12345");
    file("A.PUD", "1");
    file("(2)east-west-conflict.pud", "123");
    file("hidden.pud", "12");
    file("ro.pud", "1234");
    file("notes.txt", "n");
    file("c.PUD.bak");
    fs::create_directory(folder / "dir.pud");
    setAttribute(folder / "hidden.pud", FILE_ATTRIBUTE_HIDDEN);
    setAttribute(folder / "ro.pud", FILE_ATTRIBUTE_READONLY);
    platform::invalidateDirectoryView();
    const std::vector<Listed> expected = {
        {"(2)E~EYU.PUD", 3, attr::Archive},
        {"A.PUD", 1, attr::Archive},
        {"B.PUD", 5, attr::Archive},
        {"DIR.PUD", 0, attr::Directory},
        {"HIDDEN.PUD", 2, attr::Archive | attr::Hidden},
        {"RO.PUD", 4, attr::Archive | attr::ReadOnly},
    };
    EXPECT_EQ(search("*.PUD"), expected);
    EXPECT_EQ(search("*.PUD", 0), (std::vector<Listed>{expected[0], expected[1], expected[2], expected[5]}));
}

// A name beyond ASCII is read as UTF-16 and aliased as on POSIX, where the same bytes
// arrive as UTF-8; a file is found through its alias, read, and its companion is
// created under the map's own base.
TEST_F(DosViewOnWindows, NamesBeyondAsciiCrossAsUtf16) {
    const std::string map = "caf" + EAcute + " map.pud";
    file(map, "PUD!");
    const std::vector<Listed> hits = search("*.PUD");
    ASSERT_EQ(hits.size(), 1u);
    const std::string alias = hits[0].name;
    EXPECT_EQ(platform::hostNameOf(alias), map);
    EXPECT_EQ(platform::dosNameOf(map), alias);

    platform::ByteFile bytes;
    bytes.open(alias);
    char read[4] = {};
    bytes.read(read, sizeof read);
    EXPECT_EQ(std::string(read, sizeof read), "PUD!");
    bytes.close();

    const std::string text = alias.substr(0, alias.find('.')) + ".TXT";
    platform::TextFile description;
    description.assign(text);
    description.rewrite();
    description.writeLine("Caf\x82");  // code page 437 bytes, written as they are
    description.close();
    EXPECT_EQ(readFile(folder / utf8Path("caf" + EAcute + " map.txt")), "Caf\x82\r\n");

    // The folder's path comes back in code page 437.
    const std::string path = platform::currentDirectory();
    EXPECT_NE(path.find("quorlan-caf\x82-"), std::string::npos) << path;
}

TEST_F(DosViewOnWindows, NamesResolveWhateverTheirCase) {
    file("map1.pud");
    file("Notes.Txt");
    for (const auto& [dos, host] : std::vector<std::pair<std::string, std::optional<std::string>>>{
             {"MAP1.PUD", "map1.pud"}, {"Map1.Pud", "map1.pud"}, {"MAP1.PUD     ", "map1.pud"},
             {"NOTES.TXT", "Notes.Txt"}, {"MAP2.PUD", std::nullopt}, {"sub\\any.pud", "sub\\any.pud"}})
        EXPECT_EQ(platform::hostNameOf(dos), host) << dos;
    EXPECT_EQ(platform::hostNameForNew("MAP1.TXT"), "map1.txt");
    EXPECT_EQ(platform::hostNameForNew("NOTES.TXT"), "Notes.Txt");
}

// QUORLAN.CFG and BRINDEX.TXT: the name holds the earlier file until the new one is
// complete, nothing is left beside it, and what DOS refuses is refused.
TEST_F(DosViewOnWindows, FilesWrittenWholeReplaceTheirNameOnlyWhenComplete) {
    file("quorlan.cfg", "C:\\OLD.EXE\r\n");
    setAttribute(folder / "quorlan.cfg", FILE_ATTRIBUTE_HIDDEN);
    {
        platform::TextFile text;
        text.assign("QUORLAN.CFG");
        text.rewrite();
        text.write(std::string(40000, 'x'));  // more than a buffer: on the disk already
        text.writeLine();
        EXPECT_EQ(readFile(folder / "quorlan.cfg"), "C:\\OLD.EXE\r\n");
        text.close();
    }
    EXPECT_EQ(readFile(folder / "quorlan.cfg"), std::string(40000, 'x') + "\r\n");
    EXPECT_NE(::GetFileAttributesW((folder / "quorlan.cfg").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u) << "hidden as it was";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"quorlan.cfg"});

    file("locked.txt", "keep");
    setAttribute(folder / "locked.txt", FILE_ATTRIBUTE_READONLY);
    fs::create_directory(folder / "dir.txt");
    platform::invalidateDirectoryView();
    for (const char* refused : {"LOCKED.TXT", "DIR.TXT"}) {
        platform::TextFile text;
        text.assign(refused);
        EXPECT_EQ(codeOf([&] { text.rewrite(); }), platform::AccessDenied) << refused;
        EXPECT_EQ(codeOf([&] { platform::eraseFile(refused); }), platform::AccessDenied) << refused;
    }
    EXPECT_EQ(readFile(folder / "locked.txt"), "keep");
    EXPECT_TRUE(fs::is_directory(folder / "dir.txt"));
    EXPECT_EQ(codeOf([] { platform::eraseFile("QUORLAN.CFG"); }), 0);
    EXPECT_FALSE(fs::exists(folder / "quorlan.cfg"));
    EXPECT_EQ(codeOf([] { platform::eraseFile("QUORLAN.CFG"); }), platform::FileNotFound);
}

// The program ended from outside (its console closed, Ctrl-C in a headless run): the
// console's control handler removes the file half written under a temporary name,
// which is still open then, and the earlier file stays.
TEST_F(DosViewOnWindows, AFileHalfWrittenWhenTheProgramIsEndedIsRemovedThoughOpen) {
    file("brindex.txt", "OLD\r\n");
    platform::host::Replacement replacement;
    ASSERT_EQ(platform::host::beginReplacement("brindex.txt", replacement), 0);
    ASSERT_FALSE(replacement.temporary.empty());
    const std::string half(40000, 'x');
    ASSERT_TRUE(platform::writeAll(replacement.fd, half.data(), half.size()));
    platform::removeUnfinishedFiles();
    platform::host::closeFile(replacement.fd);  // as the end of the process does
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"brindex.txt"});
    EXPECT_EQ(readFile(folder / "brindex.txt"), "OLD\r\n");
}

TEST_F(DosViewOnWindows, OpenFailuresGiveDosCodes) {
    fs::create_directory(folder / "dir.pud");
    platform::invalidateDirectoryView();
    for (const auto& [name, code] : std::vector<std::pair<std::string, int>>{
             {"MISSING.PUD", platform::FileNotFound}, {"DIR.PUD", platform::AccessDenied},
             {"nowhere\\map.pud", platform::PathNotFound}}) {
        platform::ByteFile map;
        EXPECT_EQ(codeOf([&, n = name] { map.open(n); }), code) << name;
        EXPECT_FALSE(map.isOpen()) << name;
    }
}

}  // namespace
