#include "platform/dos/dosexec.hpp"

#include <optional>
#include <string>

#include "platform/charset/cp437.hpp"
#include "platform/dos/dosdir.hpp"
#include "platform/host/hostfiles.hpp"
#include "platform/host/hostprocess.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/pc/runtime.hpp"
#include "platform/presentation/services.hpp"

namespace platform {

namespace {

// The host file to run: a host path as it is; a bare name only from the current
// directory, spelled as a path into it so that the host never looks along PATH.
std::optional<std::string> programFile(std::string_view path) {
    if (host::isPath(path)) return hostNameOf(path);
    const auto hostName = hostNameOf(path);
    if (!hostName) return std::nullopt;
    return host::pathInCurrentFolder(*hostName);
}

// The child is a host program: a DOS file name in its command line reaches it as the
// host name of that file. A file named like an option ("-rf.txt") is spelled as a path
// ("./-rf.txt"), so that the child opens it instead of taking it for options.
std::optional<std::string> programArgument(std::string_view commandLine) {
    commandLine = commandLine.substr(0, CommandLineLimit);
    if (commandLine.find_first_not_of(' ') == std::string_view::npos) return std::nullopt;
    if (const auto hostName = hostNameOf(commandLine)) {
        if (!hostName->starts_with('-')) return hostName;
        return host::pathInCurrentFolder(*hostName);
    }
    return dosToHost(commandLine);
}

}  // namespace

int executeProgram(std::string_view path, std::string_view commandLine) {
    const auto file = programFile(path);
    if (!file) return FileNotFound;
    const auto argument = programArgument(commandLine);

    // The terminal goes to the child in the user's own state and comes back redrawn.
    struct Handover final : host::ChildHandover {
        void handOver() override { suspendForChild(); }
        // Keys typed ahead of the start were meant for the child, which cannot take them
        // from here: dropped, rather than acted on as commands once it ends.
        void started() override { keyboard().clear(); }
        void takeBack() override { resumeAfterChild(); }
    } handover;
    const int failed = host::runChild(*file, argument ? &*argument : nullptr, handover);
    // The child may have changed the folder.
    invalidateDirectoryView();
    return failed;
}

}  // namespace platform
