// Runs a built program as a child process in a folder with extra environment
// variables, standard input from /dev/null, and captures its output and exit code.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/child_wait.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace testing_support {

struct ChildResult {
    int exitCode = -1;
    bool timedOut = false;  // killed at ChildLimit, which fails the test
    std::string out;  // standard output
    std::string err;  // standard error
};

inline ChildResult runBinary(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& dir, const std::map<std::string, std::string>& env) {
    const auto outPath = std::filesystem::temp_directory_path() / ("child-out-" + std::to_string(::getpid()));
    const auto errPath = std::filesystem::temp_directory_path() / ("child-err-" + std::to_string(::getpid()));
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        if (!env.count(key)) envStrings.push_back(entry);
    }
    for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    ChildResult result;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        const ChildEnd end = waitForChild(pid, program);
        result.exitCode = end.exitCode;
        result.timedOut = end.timedOut;
    } else {
        ADD_FAILURE() << program << " could not be started";
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

}  // namespace testing_support
