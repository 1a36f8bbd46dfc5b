#include "platform/program/program.hpp"

#if !defined(_WIN32)
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/dos/dosdir.hpp"
#include "platform/dos/dosenv.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/pc/runtime.hpp"
#include "platform/host/hostfiles.hpp"
#include "platform/presentation/headless/headless.hpp"
#if defined(_WIN32)
#include "platform/presentation/console/console.hpp"
#else
#include "platform/presentation/terminal/termcaps.hpp"
#include "platform/presentation/terminal/terminal.hpp"
#endif

namespace platform {

namespace {

constexpr int StandardInput = 0;
constexpr int StandardOutput = 1;

// A descriptor the run opened for keys, closed when the run is over.
struct KeyInput {
    int fd = -1;
    bool opened = false;
    KeyInput() = default;
    KeyInput(const KeyInput&) = delete;
    KeyInput& operator=(const KeyInput&) = delete;
    ~KeyInput() {
        if (opened) host::closeFile(fd);
    }
};

std::string envOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

std::unique_ptr<Presentation> makeHeadless() {
    std::vector<KeyGroup> script;
    const std::string keys = envOr("QUORLAN_KEYS", "");
    if (!keys.empty()) {
        std::ifstream in(keys, std::ios::binary);
        if (!in) throw KeyScriptError("cannot read the key script " + keys);
        std::ostringstream text;
        text << in.rdbuf();
        script = parseKeyScript(text.str());
    }
    std::optional<std::filesystem::path> snapshots;
    if (const std::string dir = envOr("QUORLAN_SNAPSHOTS", ""); !dir.empty()) {
        std::filesystem::create_directories(dir);
        snapshots = dir;
    }
    return std::make_unique<HeadlessPresentation>(std::move(script), std::move(snapshots));
}

}  // namespace

#if !defined(_WIN32)
// Where the terminal presentation reads keys when standard output is a terminal:
// standard input when that is the terminal too, else the controlling terminal when
// it is the one standard output shows (keys for a page prompt under `brindex <
// file`), else nowhere (-1: a key read acts as Ctrl-Break). `opened` is set when the
// descriptor was opened here and must be closed.
int keyInputFor(int output, bool& opened) {
    opened = false;
    if (::isatty(STDIN_FILENO)) return STDIN_FILENO;
    const pid_t session = ::getsid(0);
    if (session < 0 || ::tcgetsid(output) != session) return -1;  // not this session's terminal
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return -1;
    opened = true;
    return tty;
}

#endif

InfoRequest infoRequested(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "/?") return InfoRequest::Help;
        if (arg == "--version") return InfoRequest::Version;
    }
    return InfoRequest::None;
}

int runProgram(const ProgramInfo& info, int argc, const char* const* argv, const std::function<void()>& body) {
    switch (infoRequested(argc, argv)) {
        // A failed write (a full disk) is no answer given.
        case InfoRequest::Help: std::fputs(info.usage, stdout); return std::fflush(stdout) == 0 ? 0 : 1;
        case InfoRequest::Version:
            std::printf("%s %s\n", info.name, QUORLAN_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case InfoRequest::None: break;
    }
    if (const std::string problem = sourceDateEpochProblem(); !problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", info.name, problem.c_str());
        return 2;
    }
    const std::string mode = envOr("QUORLAN_DISPLAY", "");
    KeyInput keyInput;  // outlives the presentation that reads it
    std::unique_ptr<Presentation> chosen;
    try {
        if (mode == "headless") {
            chosen = makeHeadless();
#if defined(_WIN32)
        } else if (mode == "terminal" || mode.empty()) {
            // Standard output decides, as on a POSIX terminal: a console shows the
            // screen (its keys come from the console even when standard input is a
            // file); a file or pipe gets the plain presentation.
            if (host::isTerminal(StandardOutput)) {
                chosen = makeConsolePresentation();
            } else if (!info.needsTerminal && info.withoutTerminal) {
                chosen = info.withoutTerminal();
            } else {
                std::fprintf(stderr, "%s: needs a console; run it in one, or set QUORLAN_DISPLAY=headless\n", info.name);
                return 2;
            }
#else
        } else if (mode == "terminal" || mode.empty()) {
            // Standard output decides: a terminal shows the console; a file or pipe gets
            // the plain presentation, so no byte a program writes as data reaches a
            // terminal raw. A program that needs keys needs standard input as well.
            const bool outputTerminal = host::isTerminal(StandardOutput);
            const bool fullScreen = outputTerminal && canAddressCursor(std::getenv("TERM"));
            if (outputTerminal && info.needsTerminal && !fullScreen) {
                const char* term = std::getenv("TERM");
                if (term == nullptr || *term == '\0')
                    std::fprintf(stderr,
                                 "%s: needs a full-screen terminal, and TERM is not set; set TERM to your terminal's "
                                 "type, or set QUORLAN_DISPLAY=headless\n",
                                 info.name);
                else
                    std::fprintf(stderr,
                                 "%s: needs a full-screen terminal, and TERM=%s cannot place the cursor; set TERM to "
                                 "your terminal's type, or set QUORLAN_DISPLAY=headless\n",
                                 info.name, term);
                return 2;
            }
            if (outputTerminal && (host::isTerminal(StandardInput) || !info.needsTerminal)) {
                keyInput.fd = keyInputFor(STDOUT_FILENO, keyInput.opened);
                chosen = makeTerminalPresentation(keyInput.fd, STDOUT_FILENO, fullScreen);
            } else if (!info.needsTerminal && info.withoutTerminal) {
                chosen = info.withoutTerminal();
            } else {
                std::fprintf(stderr, "%s: needs a terminal; run it in one, or set QUORLAN_DISPLAY=headless\n", info.name);
                return 2;
            }
#endif
        } else {
            std::fprintf(stderr, "%s: QUORLAN_DISPLAY must be terminal or headless, not '%s'\n", info.name, mode.c_str());
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", info.name, e.what());
        return 2;
    }
    resetRuntime();
    clearBreak();
    console().reset();
    console().setStream(nullptr);
    console().setOutputCheck(checkBreak);
    keyboard().clear();
    forgetDirectoryView();
    setCommandLine(argc, argv);
    setPresentation(chosen.get());

    ProgramEnd end;
    try {
        presentation().start();
        body();
    } catch (const ProgramEnd& e) {
        end = e;
    } catch (...) {
        // Not a program end: give the terminal back before the failure propagates.
        presentation().finish(ProgramEnd{70, {}, {}});
        console().setStream(nullptr);
        setPresentation(nullptr);
        throw;
    }
    presentation().finish(end);
    console().setStream(nullptr);
    setPresentation(nullptr);
    return end.exitCode;
}

}  // namespace platform
