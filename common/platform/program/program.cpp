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
#include <optional>
#include <sstream>
#include <stdexcept>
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

namespace {

// The usage or the version on standard output, when asked for; its exit code (a
// failed write, as on a full disk, is no answer given).
std::optional<int> answerInfoRequest(const ProgramInfo& info, int argc, const char* const* argv) {
    switch (infoRequested(argc, argv)) {
        case InfoRequest::Help: std::fputs(info.usage, stdout); break;
        case InfoRequest::Version: std::printf("%s %s\n", info.name, QUORLAN_VERSION); break;
        case InfoRequest::None: return std::nullopt;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

#if !defined(_WIN32)
// Why a program that needs a full-screen terminal cannot have this one.
std::string fullScreenProblem() {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0')
        return "needs a full-screen terminal, and TERM is not set; set TERM to your terminal's type, or set "
               "QUORLAN_DISPLAY=headless";
    return std::string("needs a full-screen terminal, and TERM=") + term +
           " cannot place the cursor; set TERM to your terminal's type, or set QUORLAN_DISPLAY=headless";
}
#endif

// The presentation QUORLAN_DISPLAY selects, or with none the one standard output
// calls for: a terminal shows the console; a file or pipe gets the program's
// presentation without a terminal, so no byte a program writes as data reaches a
// terminal raw. A program that needs keys needs standard input as well. Throws the
// reason the program cannot run.
std::unique_ptr<Presentation> choosePresentation(const ProgramInfo& info, KeyInput& keyInput) {
    const std::string mode = envOr("QUORLAN_DISPLAY", "");
    if (mode == "headless") return makeHeadless();
    if (mode != "terminal" && !mode.empty())
        throw std::runtime_error("QUORLAN_DISPLAY must be terminal or headless, not '" + mode + "'");
#if defined(_WIN32)
    // Standard output decides, as on a POSIX terminal: a console shows the screen (its
    // keys come from the console even when standard input is a file); a file or pipe
    // gets the program's presentation without a terminal.
    (void)keyInput;
    if (host::isTerminal(StandardOutput)) return makeConsolePresentation();
    if (!info.needsTerminal && info.plugins.withoutTerminal) return info.plugins.withoutTerminal();
    throw std::runtime_error("needs a console; run it in one, or set QUORLAN_DISPLAY=headless");
#else
    const bool outputTerminal = host::isTerminal(StandardOutput);
    const bool fullScreen = outputTerminal && canAddressCursor(std::getenv("TERM"));
    if (outputTerminal && info.needsTerminal && !fullScreen) throw std::runtime_error(fullScreenProblem());
    if (outputTerminal && (host::isTerminal(StandardInput) || !info.needsTerminal)) {
        keyInput.fd = keyInputFor(StandardOutput, keyInput.opened);
        setGraphicsPresenterMaker(info.plugins.pictures);
        return makeTerminalPresentation(keyInput.fd, StandardOutput, fullScreen);
    }
    if (!info.needsTerminal && info.plugins.withoutTerminal) return info.plugins.withoutTerminal();
    throw std::runtime_error("needs a terminal; run it in one, or set QUORLAN_DISPLAY=headless");
#endif
}

// A fresh console, keyboard, error state and directory view, as a program finds the
// PC when it starts.
void startRun(int argc, const char* const* argv, Presentation& chosen) {
    resetRuntime();
    clearBreak();
    console().reset();
    console().setStream(nullptr);
    console().setOutputCheck(checkBreak);
    keyboard().clear();
    forgetDirectoryView();
    setCommandLine(argc, argv);
    setPresentation(&chosen);
}

void endRun() {
    console().setStream(nullptr);
    setPresentation(nullptr);
}

// The body's end, however it came; the terminal is given back before a failure that is
// no program end propagates.
ProgramEnd runBody(const std::function<void()>& body) {
    try {
        presentation().start();
        body();
    } catch (const ProgramEnd& e) {
        return e;
    } catch (...) {
        presentation().finish(ProgramEnd{70, {}, {}});
        endRun();
        throw;
    }
    return {};
}

}  // namespace

int runProgram(const ProgramInfo& info, int argc, const char* const* argv, const std::function<void()>& body) {
    if (const std::optional<int> answered = answerInfoRequest(info, argc, argv)) return *answered;
    if (const std::string problem = sourceDateEpochProblem(); !problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", info.name, problem.c_str());
        return 2;
    }
    KeyInput keyInput;  // outlives the presentation that reads it
    std::unique_ptr<Presentation> chosen;
    try {
        chosen = choosePresentation(info, keyInput);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", info.name, e.what());
        return 2;
    }
    startRun(argc, argv, *chosen);
    const ProgramEnd end = runBody(body);
    presentation().finish(end);
    endRun();
    return end.exitCode;
}

}  // namespace platform
