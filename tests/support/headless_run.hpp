// Runs a whole program body in-process with the headless display in a folder, with a
// key script, and gives back the exit code and the snapshots.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/program/program.hpp"
#include "support/temp_dir.hpp"

namespace testing_support {

struct HeadlessRun {
    int exitCode = 0;
    std::filesystem::path snapshots;
    // The final screen as 25 lines of text (UTF-8).
    std::string finalText() const { return readFile(snapshots / "final.txt"); }
    std::string snapshotText(int n) const;
    int snapshotCount() const;
};

inline std::string HeadlessRun::snapshotText(int n) const {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.txt", n);
    return readFile(snapshots / name);
}

inline int HeadlessRun::snapshotCount() const {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(snapshots))
        if (entry.path().extension() == ".scr" && entry.path().stem() != "final") ++n;
    return n;
}

// Runs `body` as the program `name` with the current directory `dir`; `snapshotDir`
// receives the snapshots (it is emptied first).
inline HeadlessRun runHeadless(const std::filesystem::path& dir, const std::string& keys,
                               const std::filesystem::path& snapshotDir, const std::function<void()>& body,
                               std::vector<std::string> args = {}, const char* name = "quorlan") {
    std::filesystem::remove_all(snapshotDir);
    std::filesystem::create_directories(snapshotDir);
    const auto keyFile = snapshotDir.parent_path() / (snapshotDir.filename().string() + ".keys");
    writeFile(keyFile, keys);
    ::setenv("QUORLAN_DISPLAY", "headless", 1);
    ::setenv("QUORLAN_KEYS", keyFile.c_str(), 1);
    ::setenv("QUORLAN_SNAPSHOTS", snapshotDir.c_str(), 1);
    std::vector<const char*> argv{name};
    for (const auto& a : args) argv.push_back(a.c_str());
    CurrentDirectory here(dir);
    HeadlessRun run;
    run.exitCode = platform::runProgram({name, true}, static_cast<int>(argv.size()), argv.data(), body);
    run.snapshots = snapshotDir;
    return run;
}

}  // namespace testing_support
