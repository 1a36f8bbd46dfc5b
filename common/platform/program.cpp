#include "platform/program.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/console.hpp"
#include "platform/dosdir.hpp"
#include "platform/dosenv.hpp"
#include "platform/display/headless.hpp"
#include "platform/display/plain.hpp"
#include "platform/display/terminal.hpp"
#include "platform/keyboard.hpp"
#include "platform/runtime.hpp"

namespace platform {

namespace {

Display* current = nullptr;
bool headless = false;
bool terminal = false;

std::string envOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

std::unique_ptr<Display> makeHeadless() {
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
    return std::make_unique<HeadlessDisplay>(std::move(script), std::move(snapshots));
}

}  // namespace

Display& display() { return *current; }
void setDisplay(Display* d) { current = d; }
bool headlessDisplay() { return headless; }
bool outputIsTerminal() { return terminal; }

int runProgram(const ProgramInfo& info, int argc, const char* const* argv, const std::function<void()>& body) {
    const std::string mode = envOr("QUORLAN_DISPLAY", "");
    std::unique_ptr<Display> chosen;
    try {
        if (mode == "headless") {
            chosen = makeHeadless();
        } else if (mode == "terminal" || mode.empty()) {
            const bool terminals = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
            if (terminals) {
                chosen = makeTerminalDisplay();
            } else if (info.needsTerminal) {
                std::fprintf(stderr, "%s: needs a terminal; run it in one, or set QUORLAN_DISPLAY=headless\n", info.name);
                return 2;
            } else {
                chosen = makePlainDisplay();
            }
        } else {
            std::fprintf(stderr, "%s: QUORLAN_DISPLAY must be terminal or headless, not '%s'\n", info.name, mode.c_str());
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", info.name, e.what());
        return 2;
    }
    headless = mode == "headless";
    terminal = !headless && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);

    resetRuntime();
    clearBreak();
    console().reset();
    console().setStream(nullptr);
    keyboard().reset();
    invalidateDirectoryView();
    setCommandLine(argc, argv);
    setDisplay(chosen.get());

    ProgramEnd end;
    try {
        display().start();
        body();
    } catch (const ProgramEnd& e) {
        end = e;
    } catch (...) {
        // Not a program end: give the terminal back before the failure propagates.
        display().finish(ProgramEnd{70, {}});
        console().setStream(nullptr);
        setDisplay(nullptr);
        throw;
    }
    display().finish(end);
    console().setStream(nullptr);
    setDisplay(nullptr);
    return end.exitCode;
}

}  // namespace platform
