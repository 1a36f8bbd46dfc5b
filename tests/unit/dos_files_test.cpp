// DOS file services over host files: byte files, erase, text files read and written,
// the printer PRN and open descriptors, each with the DOS codes of its failures.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/dosdir.hpp"
#include "platform/dos/dosfile.hpp"
#include "platform/dos/textfile.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/pc/runtime.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/unprivileged.hpp"

using namespace testing_support;
using namespace std::string_literals;

namespace {

// The code an operation leaves with the check off.
int codeOf(const std::function<void()>& operation) {
    {
        platform::IoCheckOff unchecked;
        operation();
    }
    return platform::ioResult();
}

template <std::size_t N>
std::vector<std::string> readAllLines(platform::TextFile& text) {
    std::vector<std::string> lines;
    ShortString<N> line;
    while (!text.eof()) {
        text.readLine(line);
        lines.push_back(line.str());
    }
    return lines;
}

class DosFilesTest : public ::testing::Test {
protected:
    void SetUp() override { platform::resetRuntime(); }
    void TearDown() override { platform::resetRuntime(); }
    // A file put in the folder by other means: the view is read again, as a reload
    // would, so that the program sees it.
    void file(const std::string& name, const std::string& bytes = "") {
        writeFile(folder / name, bytes);
        platform::invalidateDirectoryView();
    }

    std::vector<std::string> linesOf(const std::string& bytes) {
        file("lines.txt", bytes);
        platform::TextFile text;
        text.assign("LINES.TXT");
        text.reset();
        auto lines = readAllLines<255>(text);
        text.close();
        return lines;
    }

    TempDir folder;
    TempDir tools;
    CurrentDirectory inFolder{folder.path()};
};

}  // namespace

TEST_F(DosFilesTest, ByteFileOpenFailuresGiveDosCodes) {
    std::filesystem::create_directory(folder / "dir.pud");
    const std::vector<std::pair<std::string, int>> cases = {
        {"MISSING.PUD", 2},
        {"DIR.PUD", 5},
        {"nowhere/map.pud", 2},
    };
    for (const auto& [name, code] : cases) {
        platform::ByteFile map;
        EXPECT_EQ(codeOf([&, n = name] { map.open(n); }), code) << name;
        EXPECT_FALSE(map.isOpen()) << name;
    }
}

TEST_F(DosFilesTest, ByteFileWithoutReadPermissionGivesAccessDenied) {
    file("secret.pud", "x");
    ::chmod((folder / "secret.pud").c_str(), 0);
    auto openCode = [] {
        platform::ByteFile map;
        return codeOf([&] { map.open("SECRET.PUD"); });
    };
    ::chmod(folder.path().c_str(), 0755);  // for nobody, where the test is root
    EXPECT_EQ(unprivileged(openCode), 5);
}

TEST_F(DosFilesTest, ByteFileReadsExactCountsAtPositionsThroughTheDosView) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    file("map1.pud", bytes);
    ::chmod((folder / "map1.pud").c_str(), 0444);  // read-only files open

    platform::ByteFile map;
    map.open("MAP1.PUD");
    ASSERT_TRUE(map.isOpen());
    char got[10] = {};
    map.seek(42);
    map.read(got, 4);
    EXPECT_EQ(std::string(got, 4), bytes.substr(42, 4));
    map.seek(250);
    EXPECT_EQ(codeOf([&] { map.read(got, 10); }), platform::ErrorReadPastEnd);
    EXPECT_EQ(std::string(got, 6), bytes.substr(250, 6));  // what there was is kept
    map.seek(1000);
    EXPECT_EQ(codeOf([&] { map.read(got, 1); }), platform::ErrorReadPastEnd);
    map.close();
    EXPECT_FALSE(map.isOpen());
}

TEST_F(DosFilesTest, ByteFileReadsGoOnWhereTheLastOneEnded) {
    file("map1.pud", "0123456789");
    platform::ByteFile map;
    map.open("MAP1.PUD");
    char got[3] = {};
    map.read(got, 3);
    EXPECT_EQ(std::string(got, 3), "012");
    map.read(got, 3);
    EXPECT_EQ(std::string(got, 3), "345");
    map.seek(8);
    map.read(got, 2);
    EXPECT_EQ(std::string(got, 2), "89");
    EXPECT_EQ(codeOf([&] { map.seek(-1); }), 5);
    map.close();
}

// A map the listing showed as a file may be replaced before it is opened. Neither a
// pipe (with a writer that never writes) nor a directory in its place may make the
// program wait or pass for the map: the first failing step gives 5.
TEST_F(DosFilesTest, AMapReplacedByAPipeOrADirectoryIsNeverWaitedOn) {
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> replace;
    } replacements[] = {
        {"a pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a directory", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
    };
    for (const auto& r : replacements) {
        file("map1.pud", std::string(200, 'm'));
        file("map1.txt", "description\r\n");
        platform::DirSearch search;
        platform::SearchRec rec;
        ASSERT_EQ(search.findFirst("MAP1.*", platform::attr::AnyFile, rec), 0) << r.what;
        for (const char* name : {"map1.pud", "map1.txt"}) {
            std::filesystem::remove(folder / name);
            r.replace(folder / name);
        }
        // A writer holds the pipe open and writes nothing.
        const int writer = std::filesystem::is_fifo(folder / "map1.pud")
                               ? ::open((folder / "map1.pud").c_str(), O_RDWR | O_NONBLOCK)
                               : -1;
        const int writer2 = std::filesystem::is_fifo(folder / "map1.txt")
                                ? ::open((folder / "map1.txt").c_str(), O_RDWR | O_NONBLOCK)
                                : -1;

        platform::ByteFile map;
        char got[31];
        int code = codeOf([&] { map.open("MAP1.PUD"); });
        if (code == 0) code = codeOf([&] { map.seek(42); });
        if (code == 0) code = codeOf([&] { map.read(got, sizeof got); });
        EXPECT_EQ(code, 5) << r.what;
        if (map.isOpen()) map.close();

        platform::TextFile text;
        text.assign("MAP1.TXT");
        code = codeOf([&] { text.reset(); });
        ShortString<255> line;
        if (code == 0) code = codeOf([&] { text.readLine(line); });
        EXPECT_EQ(code, 5) << r.what;
        EXPECT_EQ(line.view(), "") << r.what;
        codeOf([&] { text.close(); });

        for (const int fd : {writer, writer2})
            if (fd >= 0) ::close(fd);
        for (const char* name : {"map1.pud", "map1.txt"}) std::filesystem::remove(folder / name);
    }
}

// The map search opens each hit to take its size, and the open of that map that
// follows takes the descriptor over. It must find what a plain search finds, skip a
// hit turned into a pipe without waiting, and hand a descriptor to that one open
// only: any other open in between means the map is opened anew.
TEST_F(DosFilesTest, AMapSearchHandsEachHitToTheOpenThatFollows) {
    file("map1.pud", std::string(200, 'a'));
    file("map2.pud", std::string(300, 'b'));
    file("map3.pud", std::string(400, 'c'));
    file("notes.txt", "notes\r\n");
    ::chmod((folder / "map3.pud").c_str(), 0444);
    auto hits = [](bool openHits) {
        std::vector<std::string> found;
        platform::DirSearch search;
        if (openHits) search.openHitsForReading();
        platform::SearchRec rec;
        for (int code = search.findFirst("*.PUD", platform::attr::AnyFile, rec); code == 0; code = search.findNext(rec))
            found.push_back(rec.name + " " + std::to_string(rec.size) + " " + std::to_string(rec.attr));
        return found;
    };
    EXPECT_EQ(hits(true), hits(false));
    EXPECT_EQ(hits(true).size(), 3u);

    auto firstByte = [](const char* name) {
        platform::ByteFile map;
        char got = 0;
        map.open(name);
        map.read(&got, 1);
        map.close();
        return got;
    };
    auto replace = [&](const char* name, char fill) {
        writeFile(folder / "new.tmp", std::string(100, fill));
        std::filesystem::rename(folder / "new.tmp", folder / name);
    };
    platform::DirSearch search;
    search.openHitsForReading();
    platform::SearchRec rec;
    ASSERT_EQ(search.findFirst("*.PUD", platform::attr::AnyFile, rec), 0);
    ASSERT_EQ(rec.name, "MAP1.PUD");
    replace("map1.pud", 'x');
    EXPECT_EQ(firstByte("MAP1.PUD"), 'a') << "the next open reads the map as the search found it";

    ASSERT_EQ(search.findNext(rec), 0);
    ASSERT_EQ(rec.name, "MAP2.PUD");
    replace("map2.pud", 'y');
    EXPECT_EQ(firstByte("NOTES.TXT"), 'n');
    EXPECT_EQ(firstByte("MAP2.PUD"), 'y') << "after another open the map is opened anew";

    // A pipe with a writer that never writes, put where the next hit was.
    std::filesystem::remove(folder / "map3.pud");
    ASSERT_EQ(::mkfifo((folder / "map3.pud").c_str(), 0644), 0);
    const int writer = ::open((folder / "map3.pud").c_str(), O_RDWR | O_NONBLOCK);
    EXPECT_EQ(search.findNext(rec), 18) << "the pipe is no map";
    ::close(writer);
}

TEST_F(DosFilesTest, ByteFileOperationsOnAClosedFileGiveFileNotOpen) {
    platform::ByteFile map;
    char byte = 0;
    EXPECT_EQ(codeOf([&] { map.seek(0); }), platform::ErrorFileNotOpen);
    EXPECT_EQ(codeOf([&] { map.read(&byte, 1); }), platform::ErrorFileNotOpen);
    EXPECT_EQ(codeOf([&] { map.close(); }), platform::ErrorFileNotOpen);
}

TEST_F(DosFilesTest, ACheckedFailureEndsTheProgramWithTheCode) {
    platform::ByteFile map;
    try {
        map.open("MISSING.PUD");
        FAIL() << "the open did not end the program";
    } catch (const platform::ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 2);
        EXPECT_EQ(end.finalMessage, "Runtime error 2");
    }
}

TEST_F(DosFilesTest, EraseRemovesByDosNameAndRefusesWhatDosRefuses) {
    file("map1.txt");
    file("(2)east-west-conflict.txt");
    file("locked.txt", "keep");
    ::chmod((folder / "locked.txt").c_str(), 0444);
    std::filesystem::create_directory(folder / "dir.txt");

    platform::eraseFile("MAP1.TXT");
    EXPECT_FALSE(std::filesystem::exists(folder / "map1.txt"));
    platform::eraseFile(platform::dosNameOf("(2)east-west-conflict.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "(2)east-west-conflict.txt"));

    EXPECT_EQ(codeOf([] { platform::eraseFile("MAP1.TXT"); }), 2);
    EXPECT_EQ(codeOf([] { platform::eraseFile("LOCKED.TXT"); }), 5);
    EXPECT_EQ(codeOf([] { platform::eraseFile("DIR.TXT"); }), 5);
    EXPECT_TRUE(std::filesystem::exists(folder / "locked.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "dir.txt"));
}

// The names in a folder, hidden ones included.
std::set<std::string> namesIn(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

TEST_F(DosFilesTest, NothingIsWrittenOrErasedThroughASymbolicLink) {
    TempDir outside;
    writeFile(outside / "victim.txt", "precious");
    file("map1.pud");
    file("inside.txt", "inside");
    const struct {
        const char* what;
        std::filesystem::path target;
        int eraseCode;  // a dangling link names no file DOS could see
    } links[] = {
        {"a link to a file outside the folder", outside / "victim.txt", 5},
        {"a dangling link", outside / "missing.txt", 2},
        {"a link to a file of the folder", "inside.txt", 5},
    };
    for (const auto& link : links) {
        std::filesystem::create_symlink(link.target, folder / "map1.txt");
        platform::invalidateDirectoryView();  // planted by another program
        const auto before = namesIn(folder.path());
        platform::TextFile text;
        text.assign("MAP1.TXT");
        EXPECT_EQ(codeOf([&] { text.rewrite(); }), 5) << link.what;
        EXPECT_EQ(codeOf([&] { text.writeLine("planted"); }), platform::ErrorFileNotOpen) << link.what;
        EXPECT_EQ(codeOf([] { platform::eraseFile("MAP1.TXT"); }), link.eraseCode) << link.what;
        EXPECT_EQ(namesIn(folder.path()), before) << link.what << ": nothing created, nothing left behind";
        EXPECT_TRUE(std::filesystem::is_symlink(folder / "map1.txt")) << link.what;
        std::filesystem::remove(folder / "map1.txt");
    }
    EXPECT_EQ(readFile(outside / "victim.txt"), "precious");
    EXPECT_FALSE(std::filesystem::exists(outside / "missing.txt"));
    EXPECT_EQ(readFile(folder / "inside.txt"), "inside");

    // Reading through a link stays allowed: a map linked from another collection.
    std::filesystem::create_symlink(outside / "victim.txt", folder / "map1.txt");
    platform::invalidateDirectoryView();
    platform::TextFile text;
    text.assign("MAP1.TXT");
    text.reset();
    EXPECT_EQ(readAllLines<255>(text), std::vector<std::string>{"precious"});
    text.close();
}

TEST_F(DosFilesTest, ARewrittenFileTakesItsNameWhenCompleteWithItsPermissions) {
    file("quorlan.cfg", "/bin/old\r\n");
    ::chmod((folder / "quorlan.cfg").c_str(), 0600);
    {
        platform::TextFile text;
        text.assign("QUORLAN.CFG");
        text.rewrite();
        text.write(std::string(40000, 'x'));  // more than a buffer: on the disk already
        text.writeLine();
        EXPECT_EQ(readFile(folder / "quorlan.cfg"), "/bin/old\r\n") << "the name holds the earlier file until the end";
        text.close();
    }
    EXPECT_EQ(readFile(folder / "quorlan.cfg"), std::string(40000, 'x') + "\r\n");
    struct stat st{};
    ASSERT_EQ(::stat((folder / "quorlan.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"quorlan.cfg"});
}

// A file made from another (a description from the template) gives no access to
// those who cannot read the other; the others keep what the user's mask gives.
TEST_F(DosFilesTest, AFileMadeFromAnotherIsNoMoreReadableThanIt) {
    const struct {
        ::mode_t source;
        ::mode_t mask;
        ::mode_t made;
    } cases[] = {
        {0600, 022, 0600}, {0600, 002, 0600}, {0640, 002, 0660}, {0604, 022, 0604},
        {0644, 022, 0644}, {0644, 077, 0600}, {0444, 022, 0644}, {0400, 002, 0600},
        {0755, 022, 0644},
    };
    for (const auto& c : cases) {
        file("template.txt", "text\r\n");
        ::chmod((folder / "template.txt").c_str(), c.source);
        std::filesystem::remove(folder / "MADE.TXT");
        platform::invalidateDirectoryView();
        const ::mode_t before = ::umask(c.mask);
        platform::TextFile source;
        source.assign("TEMPLATE.TXT");
        source.reset();
        platform::TextFile made;
        made.assign("MADE.TXT");
        made.limitReadersTo(source);
        made.rewrite();
        made.writeLine("text");
        made.close();
        source.close();
        ::umask(before);
        struct stat st{};
        ASSERT_EQ(::stat((folder / "MADE.TXT").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.made) << std::oct << c.source << " under " << c.mask;
    }
}

// Only a regular file is opened by resetRegularFile: a device or a pipe put in the
// place of a listed file (or named by a host path) is refused before anything is read.
TEST_F(DosFilesTest, OnlyARegularFileOpensAsOne) {
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);
    const struct {
        const char* what;
        std::string target;
        int code;
    } cases[] = {
        {"a regular file", (folder / "plain").string(), 0},
        {"/dev/zero", "/dev/zero", 5},
        {"/dev/urandom", "/dev/urandom", 5},
        {"a pipe", (folder / "pipe").string(), 5},
        {"a directory", folder.path().string(), 5},
    };
    writeFile(folder / "plain", "text\r\n");
    for (const auto& c : cases) {
        file("listed.txt", "listed\r\n");
        ASSERT_TRUE(platform::findEntry("LISTED.TXT")) << "the view holds it as a file";
        std::filesystem::remove(folder / "listed.txt");
        std::filesystem::create_symlink(c.target, folder / "listed.txt");
        for (const std::string& name : {std::string("LISTED.TXT"), c.target}) {
            platform::TextFile text;
            text.assign(name);
            EXPECT_EQ(codeOf([&] { text.resetRegularFile(); }), c.code) << c.what << " as " << name;
            if (c.code == 0) {
                EXPECT_EQ(text.readTextLine(255).bytes, "text") << c.what;
                text.close();
            } else {
                EXPECT_EQ(codeOf([&] { text.close(); }), platform::ErrorFileNotOpen) << c.what << " as " << name;
            }
        }
        std::filesystem::remove(folder / "listed.txt");
    }
}

TEST_F(DosFilesTest, LinesEndAtCrLfLoneCrOrLoneLf) {
    EXPECT_EQ(linesOf("crlf\r\ncr\rlf\n\r\nlast"), (std::vector<std::string>{"crlf", "cr", "lf", "", "last"}));
    EXPECT_EQ(linesOf("one\r\n"), (std::vector<std::string>{"one"}));
    EXPECT_EQ(linesOf("\n\n"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(linesOf(""), (std::vector<std::string>{}));
    // Bytes other than the line ends and the mark are text, zero included.
    EXPECT_EQ(linesOf(std::string("a\0b\tc\x1b", 6)), (std::vector<std::string>{std::string("a\0b\tc\x1b", 6)}));
}

TEST_F(DosFilesTest, TheMarkTwentySixEndsTheText) {
    EXPECT_EQ(linesOf("a\r\nb\x1ahidden\r\nmore\r\n"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(linesOf("\x1a"), (std::vector<std::string>{}));

    file("marked.txt", "x\x1ay");
    platform::TextFile text;
    text.assign("MARKED.TXT");
    text.reset();
    ShortString<10> line;
    text.readLine(line);
    EXPECT_EQ(line.view(), "x");
    EXPECT_TRUE(text.eof());
    text.readLine(line);  // reading on at the mark gives empty lines, no error
    EXPECT_EQ(line.view(), "");
    EXPECT_TRUE(text.eof());
    text.close();
}

TEST_F(DosFilesTest, CharactersBeyondTheCapacityAreSkipped) {
    file("long.txt", "abcdefgh\r\nxy\r\nlonger line\nz");
    platform::TextFile text;
    text.assign("LONG.TXT");
    text.reset();
    EXPECT_EQ(readAllLines<4>(text), (std::vector<std::string>{"abcd", "xy", "long", "z"}));
    text.reset();
    ShortString<255> line;
    text.readLine(line, 2);
    EXPECT_EQ(line.view(), "ab");
    text.readLine(line, 0);
    EXPECT_EQ(line.view(), "");
    text.readLine(line);
    EXPECT_EQ(line.view(), "longer line");
    text.close();
}

// Lines as editors write them: UTF-8 today, code page 437 under DOS. A line is kept as
// the file holds it, cut after its first characters in its own encoding, and shown
// through code page 437 when the whole line is UTF-8 beyond ASCII.
TEST_F(DosFilesTest, EachLineIsReadInItsOwnEncoding) {
    const std::string e = "\xc3\xa9";  // é in UTF-8; 82h in code page 437
    const struct {
        const char* what;
        std::string line;
        std::string kept;
        bool utf8;
        std::string shown;
    } cases[] = {
        {"ASCII", "Map name: Rivers", "Map name: Rivers", false, "Map name: Rivers"},
        {"UTF-8", "Rivi\xc3\xa8re \xe2\x94\x80 caf\xc3\xa9 \xc2\xbd", "Rivi\xc3\xa8re \xe2\x94\x80 caf\xc3\xa9 \xc2\xbd", true,
         "Rivi\x8a" "re \xc4 caf\x82 \xab"},
        {"code page 437", "Rivi\x8a" "re \xc4 caf\x82 \xab", "Rivi\x8a" "re \xc4 caf\x82 \xab", false,
         "Rivi\x8a" "re \xc4 caf\x82 \xab"},
        {"UTF-8 and a stray byte", "caf" + e + " \xe9t\xe9", "caf" + e + " \xe9t\xe9", false, "caf" + e + " \xe9t\xe9"},
        {"a cut character", "caf\xc3", "caf\xc3", false, "caf\xc3"},
        {"an overlong slash", "a\xc0\xaf", "a\xc0\xaf", false, "a\xc0\xaf"},
        {"characters the code page lacks", "\xc5\x81\xc3\xb3" "d\xc5\xba \xe4\xb8\xad \xf0\x9f\x98\x80", "\xc5\x81\xc3\xb3" "d\xc5\xba \xe4\xb8\xad \xf0\x9f\x98\x80", true,
         "?\xa2" "d? ? ?"},
        // Pictures of control codes show as those codes, but never as one the screen
        // acts on (7 beeps, 8 goes back); nor does a control byte of a UTF-8 line.
        {"pictures", "\xe2\x98\xba\xe2\x8c\x82\xe2\x99\xaa\xe2\x80\xa2\xe2\x97\x98\xe2\x97\x99" + e + "\a\b",
         "\xe2\x98\xba\xe2\x8c\x82\xe2\x99\xaa\xe2\x80\xa2\xe2\x97\x98\xe2\x97\x99" + e + "\a\b", true, "\x01\x7f????\x82??"},
        // Beyond the capacity: 79 characters of the line's own kind.
        {"long UTF-8", std::string(78, 'a') + e + e + "zz", std::string(78, 'a') + e, true, std::string(78, 'a') + "\x82"},
        {"long, not UTF-8 at its end", std::string(78, 'a') + e + std::string(300, 'z') + "\xff",
         std::string(78, 'a') + "\xc3", false, std::string(78, 'a') + "\xc3"},
        {"long code page 437", std::string(100, '\x82'), std::string(79, '\x82'), false, std::string(79, '\x82')},
        // Across a refill of the input buffer.
        {"UTF-8 around a refill", std::string(16383, ' ') + e, std::string(79, ' '), true, std::string(79, ' ')},
    };
    for (const auto& c : cases) {
        file("lines.txt", c.line + "\r\nnext\n");
        platform::TextFile text;
        text.assign("LINES.TXT");
        text.reset();
        const platform::TextLine line = text.readTextLine(79);
        EXPECT_EQ(line.bytes, c.kept) << c.what;
        EXPECT_EQ(line.utf8, c.utf8) << c.what;
        EXPECT_EQ(line.dosText(), c.shown) << c.what;
        EXPECT_EQ(text.readTextLine(79).bytes, "next") << c.what;
        EXPECT_TRUE(text.eof()) << c.what;
        text.close();
    }
}

// A settings file the user may write by hand: UTF-8 or a DOS editor's bytes in, DOS
// text out; the program writes it back in UTF-8.
TEST_F(DosFilesTest, StoredLinesAreUtf8OrCodePage437AndAreWrittenInUtf8) {
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        const char* what;
        std::string file;
        std::vector<std::string> lines;  // read with a capacity of 16
    } cases[] = {
        {"UTF-8", "/home/jos\xc3\xa9/vi\r\n", {"/home/jos\x82/vi"}},
        {"code page 437", "C:\\JOS\x82\\VI\r\n", {"C:\\JOS\x82\\VI"}},
        {"a character the code page lacks", "/opt/\xe4\xb8\xad/vi", {"/opt/?/vi"}},
        {"a byte-order mark starts the file only", bom + "/bin/vi\r\n" + bom + "x\r\n", {"/bin/vi", "?x"}},
        {"the capacity in characters, not bytes", std::string(17, 'a') + "\r\n\xc3\xa9\xc3\xa9" + std::string(15, 'b'),
         {std::string(16, 'a'), "\x82\x82" + std::string(14, 'b')}},
    };
    for (const auto& c : cases) {
        file("stored.cfg", c.file);
        platform::TextFile text;
        text.assign("STORED.CFG");
        text.reset();
        std::vector<std::string> lines;
        while (!text.eof()) lines.push_back(text.readStoredLine(16));
        text.close();
        EXPECT_EQ(lines, c.lines) << c.what;
    }
    platform::TextFile out;
    out.assign("STORED.CFG");
    out.rewrite();
    out.writeStoredLine("/home/jos\x82/vi");
    out.close();
    EXPECT_EQ(readFile(folder / "stored.cfg"), "/home/jos\xc3\xa9/vi\r\n");
}

TEST_F(DosFilesTest, LineEndsAcrossBufferRefillsAreOneLineEnd) {
    // Lines around the 16 KiB input buffer, so that CR, LF and the pair fall on each
    // side of a refill.
    const std::vector<std::string> expected = {std::string(255, 'x'), "next"};
    for (std::size_t length = 16381; length <= 16386; ++length) {
        const std::string line(length, 'x');
        EXPECT_EQ(linesOf(line + "\r\nnext\r\n"), expected) << length;
        EXPECT_EQ(linesOf(line + "\rnext"), expected) << length;
        EXPECT_EQ(linesOf(line + "\nnext\n"), expected) << length;
    }
}

TEST_F(DosFilesTest, WritesStringsCharactersFieldsAndCrLf) {
    platform::TextFile text;
    text.assign("OUT.TXT");
    text.rewrite();
    text.write("ab");
    text.write('c');
    text.writeLine();
    const std::vector<std::pair<long long, int>> fields = {{42, 5}, {-7, 0}, {123, 2}, {0, 1}, {-15, 4}, {7, -3},
                                                           {2147483647, 11}, {-9223372036854775807LL - 1, 0}};
    for (const auto& [value, width] : fields) {
        text.writeInt(value, width);
        text.write('|');
    }
    text.writeLine("end");
    text.close();
    EXPECT_EQ(readFile(folder / "OUT.TXT"),
              "abc\r\n   42|-7|123|0| -15|7| 2147483647|-9223372036854775808|end\r\n");
}

// Ctrl-C is acted on at the next write; a line written then still ends in CR LF, also
// when the buffer fills between the text and its line end.
TEST_F(DosFilesTest, ABreakDuringALineLeavesTheLineWhole) {
    for (const std::size_t before : {std::size_t{0}, std::size_t{16 * 1024 - 9}}) {
        platform::TextFile text;
        text.assign("CUT.TXT");
        text.rewrite();
        text.write(std::string(before, 'x'));
        platform::requestBreak();
        try {
            text.writeLine("MAP1.PUD");
            ADD_FAILURE() << "the break did not end the program";
        } catch (const platform::ProgramEnd& end) {
            EXPECT_EQ(end.exitCode, 255);
        }
        text.close();
        EXPECT_EQ(readFile(folder / "CUT.TXT"), std::string(before, 'x') + "MAP1.PUD\r\n") << before;
    }
}

// A rewritten file that the program's end leaves unfinished (Ctrl-C acted on right
// after its creation, as one coming while it is created is, or after a line): kept
// as far as it was written, or dropped with the earlier file, if any, left as it was;
// never a temporary left beside it.
TEST_F(DosFilesTest, AFileLeftUnfinishedIsKeptOrDroppedAsItsCreatorSays) {
    const std::optional<std::string> none;
    const struct {
        bool kept;
        std::optional<std::string> earlier;
        bool breakAtCreation;
        std::optional<std::string> left;
    } cases[] = {
        {true, none, true, ""},
        {true, "OLD\r\n", true, ""},
        {true, "OLD\r\n", false, "LINE\r\nMORE\r\n"},
        {false, none, true, none},
        {false, none, false, none},
        {false, "OLD\r\n", true, "OLD\r\n"},
        {false, "OLD\r\n", false, "OLD\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kept ? "kept" : "dropped") + (c.earlier ? ", replacing" : ", new") +
                     (c.breakAtCreation ? ", break at the creation" : ", break after a line"));
        std::filesystem::remove(folder / "CUT.TXT");
        if (c.earlier) file("CUT.TXT", *c.earlier);
        try {
            platform::TextFile text;
            text.assign("CUT.TXT");
            text.setKeptUnfinished(c.kept);
            if (c.breakAtCreation) platform::requestBreak();
            text.rewrite();
            text.writeLine("LINE");
            platform::requestBreak();
            text.writeLine("MORE");
            ADD_FAILURE() << "the break did not end the program";
        } catch (const platform::ProgramEnd& end) {
            EXPECT_EQ(end.exitCode, 255);
        }
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, c.left ? std::set<std::string>{"CUT.TXT"} : std::set<std::string>{});
        if (c.left) {
            EXPECT_EQ(readFile(folder / "CUT.TXT"), *c.left);
        }
    }
}

// Ctrl-C (a signal, here an alarm that stands for it) ends the program in the middle
// of a read that would never end by itself: an endless line skipped beyond the
// capacity, and a read that waits on a pipe whose writer writes nothing.
TEST_F(DosFilesTest, ABreakEndsAnEndlessReadOrAWait) {
    ASSERT_EQ(::mkfifo((folder / "idle.pipe").c_str(), 0644), 0);
    const std::string pipe = (folder / "idle.pipe").string();
    const struct {
        const char* what;
        std::function<void()> read;
    } reads[] = {
        {"a text line without an end",
         [] {
             platform::TextFile text;
             text.assign("/dev/zero");
             text.reset();
             std::string line;
             text.readLine(line, 255);
         }},
        {"a text line from a silent pipe",
         [&] {
             platform::TextFile text;
             text.assign(pipe);
             text.reset();
             std::string line;
             text.readLine(line, 255);
         }},
        {"bytes from a silent pipe",
         [&] {
             platform::ByteFile bytes;
             bytes.open(pipe);
             char got[31];
             bytes.read(got, sizeof got);
         }},
    };
    struct sigaction onAlarm {}, before{};
    onAlarm.sa_handler = [](int) { platform::requestBreak(); };
    sigemptyset(&onAlarm.sa_mask);
    ASSERT_EQ(::sigaction(SIGALRM, &onAlarm, &before), 0);
    const int writer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);  // holds the pipe open
    for (const auto& r : reads) {
        const itimerval soon{{0, 0}, {0, 20000}};
        ::setitimer(ITIMER_REAL, &soon, nullptr);
        int exitCode = -1;
        try {
            r.read();
        } catch (const platform::ProgramEnd& end) {
            exitCode = end.exitCode;
        }
        EXPECT_EQ(exitCode, 255) << r.what;
        platform::clearBreak();
    }
    ::close(writer);
    ::sigaction(SIGALRM, &before, nullptr);
}

TEST_F(DosFilesTest, RewriteEmptiesAndLongOutputArrivesWhole) {
    file("out.txt", std::string(100000, 'o'));
    std::string expected;
    platform::TextFile text;
    text.assign("OUT.TXT");
    text.rewrite();
    for (int i = 0; i < 3000; ++i) {
        const std::string line = "line " + std::to_string(i);
        text.writeLine(line);
        expected += line + "\r\n";
    }
    const std::string block(40000, 'b');
    text.write(block);
    expected += block;
    text.close();
    EXPECT_EQ(readFile(folder / "out.txt"), expected);
}

TEST_F(DosFilesTest, WritesThatDoNotGoThroughGiveDiskWriteError) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    {
        // Buffered: the failure shows when the buffer goes out at close.
        const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        platform::TextFile out;
        out.assignDescriptor(fd);
        EXPECT_EQ(codeOf([&] { out.writeLine("listing"); }), 0);
        EXPECT_EQ(codeOf([&] { out.close(); }), platform::ErrorDiskWrite);
        ::close(fd);
    }
    {
        // More than a buffer: at the write itself.
        platform::TextFile out;
        out.assign("/dev/full");
        out.rewrite();
        EXPECT_EQ(codeOf([&] { out.write(std::string(40000, 'x')); }), platform::ErrorDiskWrite);
        EXPECT_EQ(codeOf([&] { out.close(); }), 0);
    }
}

TEST_F(DosFilesTest, OpenFailuresAndWrongModesGiveTheirCodes) {
    std::filesystem::create_directory(folder / "dir.txt");
    file("in.txt", "line\r\n");
    platform::TextFile text;
    text.assign("MISSING.TXT");
    EXPECT_EQ(codeOf([&] { text.reset(); }), 2);
    text.assign("DIR.TXT");
    EXPECT_EQ(codeOf([&] { text.reset(); }), 5);
    EXPECT_EQ(codeOf([&] { text.rewrite(); }), 5);
    EXPECT_EQ(codeOf([&] { text.close(); }), platform::ErrorFileNotOpen);
    EXPECT_EQ(codeOf([&] { text.write("x"); }), platform::ErrorFileNotOpen);

    ShortString<10> line;
    text.assign("IN.TXT");
    text.reset();
    EXPECT_EQ(codeOf([&] { text.write("x"); }), platform::ErrorNotOpenForOutput);
    text.close();
    text.assign("NEW.TXT");
    text.rewrite();
    EXPECT_EQ(codeOf([&] { text.readLine(line); }), platform::ErrorNotOpenForInput);
    EXPECT_EQ(codeOf([&] { text.eof(); }), platform::ErrorNotOpenForInput);
    text.close();
    EXPECT_EQ(codeOf([&] { text.close(); }), platform::ErrorFileNotOpen);
}

TEST_F(DosFilesTest, ADescriptorReceivesExactlyTheBytesAndStaysOpen) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    platform::TextFile out;
    out.assignDescriptor(ends[1]);
    out.writeLine("Brindex");
    out.write("x");
    out.close();
    out.rewrite();  // may still be called; the descriptor is not emptied
    out.writeLine();
    out.close();
    EXPECT_NE(::fcntl(ends[1], F_GETFD), -1);
    ::close(ends[1]);
    std::string got;
    char buffer[64];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    EXPECT_EQ(got, "Brindex\r\nx\r\n");
}

TEST_F(DosFilesTest, PrinterFileIsAppendedTo) {
    const auto printer = tools.path() / "printer.out";
    writeFile(printer, "earlier\r\n");
    ScopedEnv prn("QUORLAN_PRN", printer.string());
    for (const char* name : {"PRN", "prn"}) {
        platform::TextFile text;
        text.assign(name);
        text.rewrite();
        text.writeLine(name);
        text.write('\f');
        text.writeLine();
        text.close();
    }
    EXPECT_EQ(readFile(printer), "earlier\r\nPRN\r\n\f\r\nprn\r\n\f\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "PRN"));
}

// A printer pipe (QUORLAN_PRN naming a FIFO) read by another thread, which takes
// `limit` bytes at most, or all until the writer closes its end, and then closes its
// own. A writer that never comes or never closes fails the test after two minutes.
class PrinterPipe {
public:
    PrinterPipe(const std::filesystem::path& path, std::size_t limit) {
        ::mkfifo(path.c_str(), 0600);
        // Open before the writer comes, without waiting for it.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(fd, 0);
        reader_ = std::thread([this, fd, limit] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            char buffer[4096];
            while (got_.size() < limit) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ADD_FAILURE() << "the printer pipe's writer did not finish within two minutes";
                    break;
                }
                pollfd in{fd, POLLIN, 0};
                if (::poll(&in, 1, 100) <= 0) continue;  // no writer yet, or nothing new
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) got_.append(buffer, static_cast<std::size_t>(n));
                else if (n == 0) break;  // the writer came and closed its end
                else if (errno != EAGAIN && errno != EINTR) break;
            }
            ::close(fd);
        });
    }
    ~PrinterPipe() {
        if (reader_.joinable()) reader_.join();
    }
    // Everything the reader took, once it is done.
    std::string received() {
        reader_.join();
        return got_;
    }

private:
    std::thread reader_;
    std::string got_;
};

TEST_F(DosFilesTest, PrinterPipeGetsExactlyTheBytes) {
    const auto fifo = tools.path() / "printer";
    PrinterPipe pipe(fifo, std::string::npos);
    ScopedEnv prn("QUORLAN_PRN", fifo.string());
    platform::TextFile text;
    text.assign("PRN");
    text.rewrite();
    // More than the pipe holds: the printer keeps the program waiting meanwhile.
    const std::string bytes = "Directory of maps\r\n\xb3\xc4 \x01\0\r\n"s + std::string(200000, 'p');
    text.write(bytes);
    text.close();
    EXPECT_EQ(pipe.received(), bytes);
}

TEST_F(DosFilesTest, APrinterThatStopsReadingGivesDiskWriteError) {
    // Gone midway: the broken pipe fails the write and leaves the program running.
    const auto fifo = tools.path() / "printer";
    PrinterPipe pipe(fifo, 10);
    ScopedEnv prn("QUORLAN_PRN", fifo.string());
    platform::TextFile text;
    text.assign("PRN");
    text.rewrite();
    int code = 0;
    for (int i = 0; i < 64 && code == 0; ++i) code = codeOf([&] { text.write(std::string(20000, 'p')); });
    EXPECT_EQ(code, platform::ErrorDiskWrite);
    EXPECT_EQ(pipe.received().substr(0, 10), std::string(10, 'p'));
    codeOf([&] { text.close(); });
}

TEST_F(DosFilesTest, NoPrinterMeansTheOpenFails) {
    ScopedEnv prn("QUORLAN_PRN", std::nullopt);
    platform::TextFile text;
    text.assign("PRN");
    {
        // No print scheduler listens there.
        ScopedEnv server("CUPS_SERVER", (tools.path() / "no-scheduler.sock").string());
        EXPECT_EQ(codeOf([&] { text.rewrite(); }), 2);
    }
    {
        ScopedEnv printerFile("QUORLAN_PRN", (tools.path() / "missing" / "printer").string());
        EXPECT_EQ(codeOf([&] { text.rewrite(); }), 2);
    }
}
