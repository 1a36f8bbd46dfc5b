// Both built programs in folders an attacker or bad luck prepared: planted links,
// names that compete for DOS names, folders that cannot be listed or are gone, and a
// full disk. Whatever the folder holds, nothing outside it changes, nothing is
// written through a link, and a file is replaced whole or not at all.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pudgen.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"
#include "support/text_lines.hpp"
#include "support/unprivileged.hpp"

using namespace testing_support;

namespace {

constexpr const char* Config = "/bin/true\r\n";

void map(const std::filesystem::path& path, const std::string& description = "A map") {
    pudgen::MapSpec mapSpec;
    mapSpec.side = 32;
    mapSpec.description = description;
    pudgen::writeMap(path, mapSpec);
}

std::set<std::string> namesIn(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// Runs both programs in one folder: quorlan with a key script in the headless
// display, brindex with "/f". `wrapper` goes before the program (another user, a
// shell that removes the folder first).
class BothPrograms {
public:
    explicit BothPrograms(const std::filesystem::path& folder) : folder_(folder) {
        ::chmod(work_.path().c_str(), 0777);  // for runs as another user
    }

    ChildResult quorlan(const std::string& keys, const std::vector<std::string>& wrapper = {}) {
        writeFile(work_ / "keys", keys);
        ::chmod((work_ / "keys").c_str(), 0644);
        std::filesystem::remove_all(work_ / "snaps");
        return run(QUORLAN_BIN, {}, wrapper,
                   {{"QUORLAN_DISPLAY", "headless"},
                    {"QUORLAN_KEYS", (work_ / "keys").string()},
                    {"QUORLAN_SNAPSHOTS", (work_ / "snaps").string()}});
    }
    ChildResult brindex(const std::vector<std::string>& wrapper = {}) {
        return run(BRINDEX_BIN, {"/f"}, wrapper, {{"QUORLAN_DISPLAY", "headless"}, {"SOURCE_DATE_EPOCH", "851169600"}});
    }
    std::string snapshot(const char* name) const { return readFile(work_ / "snaps" / name); }

private:
    ChildResult run(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& wrapper, const std::map<std::string, std::string>& env) {
        if (wrapper.empty()) return runBinary(program, args, folder_, env);
        std::vector<std::string> all(wrapper.begin() + 1, wrapper.end());
        all.push_back(program);
        all.insert(all.end(), args.begin(), args.end());
        return runBinary(wrapper.front(), all, folder_, env);
    }

    std::filesystem::path folder_;
    TempDir work_;
};

TEST(HostileFolder, PlantedLinksAreRefusedAndChangeNothing) {
    const bool root = runningAsRoot();
    const struct {
        const char* what;
        bool toExistingFile;  // else dangling
        bool otherOwner;      // the link belongs to another user, in a shared folder
    } cases[] = {
        {"links to a file outside the folder", true, false},
        {"dangling links", false, false},
        {"links planted by another user", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherOwner && !root) {
            std::printf("[ SKIPPED  ] %s: giving a link to another user needs root\n", c.what);
            continue;
        }
        TempDir folder;
        TempDir outside;
        writeFile(outside / "victim", "precious");
        map(folder / "MAP1.PUD");
        const auto target = outside / (c.toExistingFile ? "victim" : "missing");
        std::filesystem::create_symlink(target, folder / "BRINDEX.TXT");
        // Quorlan writes its configuration only when there is none it can read.
        std::filesystem::create_symlink(outside / "missing", folder / "QUORLAN.CFG");
        if (c.otherOwner) {
            ::chmod(folder.path().c_str(), 01777);
            ASSERT_EQ(::lchown((folder / "BRINDEX.TXT").c_str(), NobodyId, NobodyId), 0);
            ASSERT_EQ(::lchown((folder / "QUORLAN.CFG").c_str(), NobodyId, NobodyId), 0);
        }
        const auto before = namesIn(folder.path());
        BothPrograms programs(folder.path());

        const auto listing = programs.brindex();
        EXPECT_EQ(listing.exitCode, 5) << listing.err;
        const auto manager = programs.quorlan("\"/bin/vi\" Enter Esc");
        EXPECT_EQ(manager.exitCode, 5) << manager.err;
        EXPECT_NE(programs.snapshot("final.txt").find("Runtime error 5"), std::string::npos);

        EXPECT_EQ(readFile(outside / "victim"), "precious");
        EXPECT_EQ(namesIn(outside.path()), std::set<std::string>{"victim"});
        EXPECT_EQ(namesIn(folder.path()), before) << "nothing created, nothing left behind";
        EXPECT_TRUE(std::filesystem::is_symlink(folder / "BRINDEX.TXT"));
        EXPECT_TRUE(std::filesystem::is_symlink(folder / "QUORLAN.CFG"));
    }
}

TEST(HostileFolder, NamesThatCompeteForDosNames) {
    TempDir folder;
    writeFile(folder / "QUORLAN.CFG", Config);
    // Names whose long extension starts with PUD, and junk that is no map.
    for (const char* name : {"christmas.pudding", "notes.pudx", "REAL.PUD~"}) writeFile(folder / name, "not a map");
    map(folder / "real.pud", "The real one");
    // Two long bases that hash alike; the later one's description must stay its own.
    map(folder / "longmap-000758.pud", "Map 758");
    map(folder / "longmap-001050.pud", "Map 1050");
    writeFile(folder / "longmap-001050.txt", "About map 1050\r\n");
    BothPrograms programs(folder.path());

    const auto listing = programs.brindex();
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    const std::string text = readFile(folder / "BRINDEX.TXT");
    EXPECT_NE(text.find("Total of 3 PUD file(s)"), std::string::npos) << text;
    EXPECT_NE(text.find("REAL.PUD       The real one"), std::string::npos) << text;

    // The list as the user sees it at the first key read; the marks D and I stand in
    // columns 77 and 78.
    const auto manager = programs.quorlan("Esc");
    ASSERT_EQ(manager.exitCode, 0) << manager.err;
    std::map<std::string, char> descriptionMark;
    for (const std::string& row : lines(programs.snapshot("0002.txt"))) {
        for (const char* description : {"Map 758", "Map 1050", "The real one"}) {
            if (row.find(std::string(description) + "  ") == std::string::npos) continue;
            // Rows are UTF-8: D, I, then the scroll bar and the frame, three bytes each.
            descriptionMark[description] = row[row.size() - 8];
        }
    }
    EXPECT_EQ(descriptionMark, (std::map<std::string, char>{{"Map 1050", 'D'}, {"Map 758", ' '}, {"The real one", ' '}}));
}

TEST(HostileFolder, AFolderThatCannotBeListedOrIsGoneEndsTheRunBeforeAnyWrite) {
    {
        // Root runs the programs as another user, for whom 711 forbids listing; anyone
        // else runs them as the owner, for whom 311 does.
        const bool root = runningAsRoot();
        SCOPED_TRACE(root ? "mode 711, another user" : "mode 311, the owner");
        if (root && ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is needed as root";
        TempDir folder;
        writeFile(folder / "QUORLAN.CFG", Config);
        map(folder / "MAP1.PUD");
        ::chmod((folder / "QUORLAN.CFG").c_str(), 0666);
        ::chmod(folder.path().c_str(), root ? 0711 : 0311);
        BothPrograms programs(folder.path());
        const auto listing = programs.brindex(asUnprivilegedUser());
        EXPECT_EQ(listing.exitCode, 5) << listing.err;
        const auto manager = programs.quorlan("\"/bin/vi\" Enter Esc", asUnprivilegedUser());
        EXPECT_EQ(manager.exitCode, 5) << manager.err;
        EXPECT_EQ(programs.snapshot("final.txt").find("QUORLAN.CFG file not found"), std::string::npos)
            << "no question asked";
        ::chmod(folder.path().c_str(), 0700);
        EXPECT_EQ(readFile(folder / "QUORLAN.CFG"), Config);
        EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"MAP1.PUD", "QUORLAN.CFG"}));
    }
    {
        SCOPED_TRACE("removed while current");
        const std::vector<std::string> removeFirst = {"/bin/sh", "-c", "rmdir \"$PWD\" && exec \"$@\"", "sh"};
        for (int program = 0; program < 2; ++program) {
            TempDir parent;
            const auto folder = parent / "gone";
            std::filesystem::create_directory(folder);
            BothPrograms programs(folder);
            const auto result = program == 0 ? programs.brindex(removeFirst) : programs.quorlan("Esc", removeFirst);
            EXPECT_EQ(result.exitCode, 3) << result.err;
            EXPECT_TRUE(namesIn(parent.path()).empty());
        }
    }
}

// A small file system of its own, mounted for the test and filled to the last block.
class FullDisk {
public:
    FullDisk() {
        if (!runningAsRoot()) {
            reason_ = "mounting a small tmpfs needs root";
            return;
        }
        if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0) {
            reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~FullDisk() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Empty when the disk is there.
    const std::string& unavailable() const { return reason_; }
    const std::filesystem::path& path() const { return dir_.path(); }
    // Takes every free block.
    void fill() const {
        std::ofstream filler(dir_ / ".filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }

private:
    TempDir dir_;
    bool mounted_ = false;
    std::string reason_;
};

TEST(HostileFolder, OnAFullDiskTheEarlierFileStaysWhole) {
    FullDisk disk;
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    const std::string oldListing = "the earlier listing\r\n";
    writeFile(disk.path() / "BRINDEX.TXT", oldListing);
    for (int i = 1; i <= 3; ++i) map(disk.path() / ("MAP" + std::to_string(i) + ".PUD"), "A map with a name");
    disk.fill();
    const auto before = namesIn(disk.path());
    BothPrograms programs(disk.path());

    const auto listing = programs.brindex();
    EXPECT_EQ(listing.exitCode, 101) << listing.err;
    EXPECT_EQ(readFile(disk.path() / "BRINDEX.TXT"), oldListing);

    // Without a configuration quorlan asks and writes one; on a full disk there is
    // none afterwards (not an empty one), so the next run asks again.
    const auto manager = programs.quorlan("\"/bin/vi\" Enter Esc");
    EXPECT_EQ(manager.exitCode, 101) << manager.err;
    EXPECT_NE(programs.snapshot("final.txt").find("Runtime error 101"), std::string::npos);
    EXPECT_EQ(namesIn(disk.path()), before) << "no temporary file left behind, no configuration";
}

}  // namespace
