// The built brindex with standard output redirected and no terminal: the listing goes
// to standard output as the very bytes "/f" writes to BRINDEX.TXT, the banner to
// standard error, and nothing waits for a key.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pudgen.hpp"
#include "support/child_wait.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

using namespace testing_support;

namespace {

// 851169600 seconds is noon UTC on 21 December 1996, the date the first test looks for in the
// "Created" line. With the date pinned, separate runs can be compared byte for byte.
const std::map<std::string, std::string> PlainEnvironment = {
    {"QUORLAN_DISPLAY", ""},  // neither headless nor forced: the plain display
    {"SOURCE_DATE_EPOCH", "851169600"},
};

const std::string BannerLine = "Brindex - WarCraft II PUD directory lister";

// More maps than a screen page, some with control bytes in their description.
void writeFolder(const TempDir& dir) {
    // The 30 maps take terrains 0 to 4, six maps each, and every third one has the description
    // with control bytes.
    for (int i = 1; i <= 30; ++i) {
        pudgen::MapSpec mapSpec;
        mapSpec.side = 32;
        // The explicit length 22 counts the closing NUL, at which a plain C string conversion
        // would stop, so the description really ends in a zero byte.
        mapSpec.description = i % 3 == 0 ? std::string("Line\nfeed\rreturn\x1b esc\0", 22) : "Map " + std::to_string(i);
        mapSpec.terrain = static_cast<std::uint8_t>(i % 5);
        // Runs from 14'000 for map 1 to 72'000 for map 30, so no two maps ask for the same length.
        mapSpec.length = static_cast<std::size_t>(12'000 + 2'000 * i);
        char name[16];
        // Two digits make name order the same as number order; the failure test relies on MAP14
        // being listed before MAP15.
        std::snprintf(name, sizeof name, "MAP%02d.PUD", i);
        pudgen::writeMap(dir / name, mapSpec);
    }
}

TEST(BrindexRedirected, ScreenModeWritesTheFileBytesToStandardOutput) {
    TempDir dir;
    writeFolder(dir);
    // The "/f" run supplies the reference listing that the later runs must reproduce.
    const auto fileRun = runBinary(BRINDEX_BIN, {"/f"}, dir.path(), PlainEnvironment);
    ASSERT_EQ(fileRun.exitCode, 0) << fileRun.err;
    EXPECT_EQ(fileRun.out, "");
    EXPECT_EQ(fileRun.err.find("MAP"), std::string::npos) << "no progress names on standard error";
    const std::string listing = readFile(dir / "BRINDEX.TXT");
    // Without these two checks, an empty or broken reference could still equal an equally broken
    // screen listing.
    ASSERT_NE(listing.find("Total of 30 PUD file(s)"), std::string::npos);
    ASSERT_NE(listing.find(" Created Saturday 12-21-1996\r\n"), std::string::npos);
    // Must go before the runs below, or their check that no file was written would find this one.
    std::filesystem::remove(dir / "BRINDEX.TXT");

    // The option is case-sensitive: "/F" has to behave like no argument at all, with the listing
    // on standard output and no file.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"/F"}}) {
        const auto screenRun = runBinary(BRINDEX_BIN, args, dir.path(), PlainEnvironment);
        EXPECT_EQ(screenRun.exitCode, 0) << screenRun.err;
        EXPECT_EQ(screenRun.out, listing);
        EXPECT_EQ(screenRun.err.substr(0, BannerLine.size()), BannerLine);
        EXPECT_EQ(screenRun.err.find("More:"), std::string::npos);
        EXPECT_EQ(screenRun.err.find("MAP"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(dir / "BRINDEX.TXT"));
    }
}

// Starts `program` with `sig` at its default, as from a shell in a terminal (a test
// run in the background of a script would pass an ignored SIGINT on); -1 if it cannot.
pid_t spawnWithSignalAtDefault(const std::string& program, char* const argv[], char* const envp[],
                               const posix_spawn_file_actions_t& actions, int sig) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// Searching backwards from position 0 can only match there, so this is a test for the prefix;
// whatever follows the tilde is ignored.
bool holdsHiddenTemporary(const TempDir& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind(".BRINDEX.TXT~", 0) == 0) return true;
    return false;
}

// A run of "/f" ended by hang-up or termination while it writes, with the plain
// presentation or the headless one, or by SIGINT in a headless run (which takes no
// Ctrl-C as a key): the earlier listing stays, nothing half written is left beside it,
// and the signal ends the program.
TEST(BrindexRedirected, HangUpTerminationOrAHeadlessInterruptLeavesNoTemporaryBehind) {
    TempDir dir;
    for (int i = 1; i <= 3000; ++i) {
        pudgen::MapSpec mapSpec;
        mapSpec.side = 32;
        mapSpec.length = 300;
        char name[16];
        std::snprintf(name, sizeof name, "M%05d.PUD", i);
        pudgen::writeMap(dir / name, mapSpec);
    }
    std::string program = BRINDEX_BIN, option = "/f";
    char* argv[] = {program.data(), option.data(), nullptr};

    for (const auto& [display, sig] : {std::pair{"", SIGTERM}, std::pair{"", SIGHUP}, std::pair{"headless", SIGTERM},
                                       std::pair{"headless", SIGHUP}, std::pair{"headless", SIGINT}}) {
        SCOPED_TRACE(std::string(*display ? display : "plain") + ", " + sigabbrev_np(sig));
        std::vector<std::string> envStrings = {std::string("QUORLAN_DISPLAY=") + display, "SOURCE_DATE_EPOCH=851169600",
                                               "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (auto& entry : envStrings) envp.push_back(entry.data());
        envp.push_back(nullptr);
        bool caughtWriting = false;
        // The signal must come while the listing is being written; a run that ends
        // before it was seen writing is tried again.
        for (int attempt = 0; attempt < 5 && !caughtWriting; ++attempt) {
            writeFile(dir / "BRINDEX.TXT", "OLD\r\n");
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
            const pid_t pid = spawnWithSignalAtDefault(program, argv, envp.data(), actions, sig);
            posix_spawn_file_actions_destroy(&actions);
            ASSERT_GT(pid, 0);
            int status = 0;
            bool ended = false;
            const auto deadline = std::chrono::steady_clock::now() + ChildLimit;
            while (!ended && !caughtWriting && std::chrono::steady_clock::now() < deadline) {
                if (holdsHiddenTemporary(dir)) {
                    caughtWriting = true;
                    ::kill(pid, sig);
                } else {
                    ended = ::waitpid(pid, &status, WNOHANG) == pid;
                }
            }
            if (!ended) status = waitForChild(pid, "brindex /f").status;
            // Done before the signal came (ended, or its whole listing put in place just
            // before the signal ended it): the run was over, not caught writing.
            const std::string inPlace = readFile(dir / "BRINDEX.TXT");
            const bool wholeListing = inPlace.find("Total of ") != std::string::npos;
            if (caughtWriting && ((WIFEXITED(status) && WEXITSTATUS(status) == 0 && inPlace != "OLD\r\n") ||
                                  (wholeListing && !holdsHiddenTemporary(dir))))
                caughtWriting = false;
            if (!caughtWriting) continue;
            ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
            EXPECT_EQ(WTERMSIG(status), sig);
            EXPECT_FALSE(holdsHiddenTemporary(dir));
            EXPECT_EQ(readFile(dir / "BRINDEX.TXT"), "OLD\r\n");
        }
        EXPECT_TRUE(caughtWriting) << "no run was seen writing its listing";
    }
}

// True once `pid` sleeps in a write to its standard output, as /proc tells on Linux.
bool blockedWritingStandardOutput(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string fd;
    return static_cast<bool>(in >> number >> fd) && number == SYS_write && fd == "0x1";
}

// brindex in `dir` with standard output the write end of `output`.
pid_t spawnListingInto(const TempDir& dir, const int output[2]) {
    std::string program = BRINDEX_BIN;
    char* argv[] = {program.data(), nullptr};
    std::vector<std::string> envStrings = {"QUORLAN_DISPLAY=", "SOURCE_DATE_EPOCH=851169600", "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& entry : envStrings) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    const pid_t pid = spawnWithSignalAtDefault(program, argv, envp.data(), actions, SIGINT);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST(BrindexRedirected, InterruptEndsAListingThatAPipeHolds) {
    if (!std::filesystem::exists("/proc/self/syscall")) GTEST_SKIP() << "no /proc/PID/syscall to see the wait";
    TempDir dir;
    // A listing longer than a pipe holds.
    for (int i = 1; i <= 1500; ++i) {
        pudgen::MapSpec mapSpec;
        mapSpec.length = 300;
        char name[16];
        std::snprintf(name, sizeof name, "M%05d.PUD", i);
        pudgen::writeMap(dir / name, mapSpec);
    }
    // The reader takes nothing (a pager showing its first page): the program waits in
    // a write, and Ctrl-C ends it there, the reader still holding the pipe. A pipe of
    // one page takes part of the first block and then holds the write (the signal
    // ends it short); one as made is full when a later block's write begins (the
    // signal fails it).
    for (const int pipeSize : {0, 4096}) {
        SCOPED_TRACE("pipe size " + std::to_string(pipeSize));
        int output[2];
        ASSERT_EQ(::pipe(output), 0);
        if (pipeSize != 0) {
#ifdef F_SETPIPE_SZ
            ASSERT_EQ(::fcntl(output[1], F_SETPIPE_SZ, pipeSize), pipeSize);
#else
            ::close(output[0]);
            ::close(output[1]);
            continue;
#endif
        }
        const pid_t pid = spawnListingInto(dir, output);
        ::close(output[1]);
        ASSERT_GT(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + ChildLimit;
        int status = 0;
        bool blocked = false, ended = false;
        while (!(blocked = blockedWritingStandardOutput(pid)) && !(ended = ::waitpid(pid, &status, WNOHANG) == pid) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!blocked) {
            if (!ended) waitForChild(pid, "brindex", std::chrono::seconds(0));
            ::close(output[0]);
            ADD_FAILURE() << "the listing was never held by the pipe";
            continue;
        }
        ::kill(pid, SIGINT);
        const ChildEnd end = waitForChild(pid, "brindex held by a pipe");
        ::close(output[0]);
        EXPECT_EQ(end.exitCode, 255);
    }
}

TEST(BrindexRedirected, FailuresGoToStandardErrorWithTheirCode) {
    TempDir dir;
    writeFolder(dir);
    // Standard output on a full disk: the write that does not go through is 101.
    const auto full = runBinary("/bin/sh", {"-c", "exec \"$0\" >/dev/full", BRINDEX_BIN}, dir.path(), PlainEnvironment);
    // The shell takes the argument after its command string as $0, and exec puts brindex in the
    // shell's place, so this is brindex's own code.
    EXPECT_EQ(full.exitCode, 101);
    EXPECT_NE(full.err.find("Runtime error 101"), std::string::npos) << full.err;

    pudgen::MapSpec shortMap;
    shortMap.length = 106;
    // Takes the place of the fifteenth map, so the run fails halfway through the folder.
    pudgen::writeMap(dir / "MAP15.PUD", shortMap);
    const auto cut = runBinary(BRINDEX_BIN, {}, dir.path(), PlainEnvironment);
    EXPECT_EQ(cut.exitCode, 100);
    EXPECT_NE(cut.err.find("Runtime error 100"), std::string::npos) << cut.err;
    // Maps listed before the failure must still reach standard output; the bad map and the total
    // must not.
    EXPECT_NE(cut.out.find("MAP14.PUD"), std::string::npos);
    EXPECT_EQ(cut.out.find("MAP15.PUD"), std::string::npos);
    EXPECT_EQ(cut.out.find("Total of"), std::string::npos);
}

TEST(BrindexRedirected, HeaderNamesTheFolderInCodePage437) {
    TempDir parent;
    const auto dir = parent.path() / "Cartes \xc3\xa9t\xc3\xa9";
    std::filesystem::create_directories(dir);
    pudgen::writeMap(dir / "MAP1.PUD", pudgen::MapSpec{});
    const auto run = runBinary(BRINDEX_BIN, {"/f"}, dir, PlainEnvironment);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string listing = readFile(dir / "BRINDEX.TXT");
    // Each é is the two bytes C3 A9 in the host's name and the single byte 82 in the listing.
    EXPECT_NE(listing.find("Cartes \x82t\x82\r\n"), std::string::npos) << listing.substr(0, 200);
}

TEST(BrindexRedirected, SourceDateEpochOutOfRangeIsRefused) {
    TempDir dir;
    writeFolder(dir);
    // One below the range, one above its last second 253402300799, a number too large for 64 bits,
    // and no number at all.
    for (const char* epoch : {"-1", "253402300800", "99999999999999999999", "soon"}) {
        auto environment = PlainEnvironment;
        environment["SOURCE_DATE_EPOCH"] = epoch;
        const auto run = runBinary(BRINDEX_BIN, {"/f"}, dir.path(), environment);
        EXPECT_EQ(run.exitCode, 2) << epoch;
        // Comparing the whole of standard error also shows that the refusal comes without the
        // banner.
        EXPECT_EQ(run.err, std::string("brindex: SOURCE_DATE_EPOCH must be a count of seconds from 0 (1970-01-01) "
                                       "to 253402300799 (9999-12-31); it is '") +
                               epoch + "'\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "BRINDEX.TXT")) << epoch;
    }
}

}  // namespace
