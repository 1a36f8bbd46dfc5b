#include "platform/presentation/terminal/termstate.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/host/hostwrite.hpp"
#include "platform/host/posix/signals.hpp"
#include "platform/host/unfinishedfiles.hpp"
#include "platform/pc/keyboard.hpp"

namespace platform {

namespace {

termios savedSettings{};
std::atomic<bool> taken{false};
std::atomic<bool> lent{false};
// Whether the raw settings are in force. A program in the background of a shell gets
// them only once it needs keys: a background job that changes the terminal's settings
// is stopped ("tty output"), and one that never reads a key need not change them.
std::atomic<bool> rawInForce{false};
std::atomic<const char*> enterBytes{""};
std::atomic<const char*> leaveBytes{""};
volatile std::sig_atomic_t redrawPending = 0;
volatile std::sig_atomic_t stoppedBySignal = 0;
int wakePipe[2] = {-1, -1};
// The terminal taken over: its settings descriptor (input) and where the screen goes.
std::atomic<int> inputFd{STDIN_FILENO};
std::atomic<int> outputFd{STDOUT_FILENO};

constexpr int FatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL};
constexpr int EventSignals[] = {SIGINT, SIGWINCH, SIGCONT, SIGTSTP};

host::TakenSignals handlers;

void writeScreen(const char* bytes) { writeAll(outputFd.load(), bytes, std::strlen(bytes)); }

void wake() {
    if (wakePipe[1] < 0) return;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], &byte, 1);
    errno = saved;
}

termios rawSettings() {
    termios raw = savedSettings;
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_lflag |= ISIG;  // Ctrl-C interrupts even while the program is busy
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // As on the PC, Ctrl-\ and Ctrl-Z are keys (28, 26), not signals.
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
    raw.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
    return raw;
}

// Async-signal-safe, as everything the handlers call: write(), tcgetpgrp(), getpgrp(),
// tcsetattr() and tcflush().
// Only the controlling terminal has a foreground; another one never stops the program.
bool inForeground() {
    const pid_t group = ::tcgetpgrp(inputFd.load());
    return group < 0 || group == ::getpgrp();
}

void applyRaw(int when) {
    const termios settings = rawSettings();
    while (::tcsetattr(inputFd.load(), when, &settings) != 0 && errno == EINTR) {
    }
    rawInForce.store(true);
}

// While a child program has the terminal it is the child's, unless the program is
// ending: then whatever the child left behind (settings, modes) is put right as well.
void restoreForSignal(bool ending) {
    if (!taken.load()) return;
    const bool childHadIt = lent.load();
    if (childHadIt && !ending) return;
    writeScreen(leaveBytes.load());
    if (!rawInForce.exchange(false) && !childHadIt) return;
    ::tcsetattr(inputFd.load(), TCSANOW, &savedSettings);
    ::tcflush(inputFd.load(), TCIFLUSH);
}

void onFatalSignal(int sig) {
    restoreForSignal(true);
    removeUnfinishedFiles();  // a file half written under a temporary name
    taken.store(false);
    // Then whatever would have happened without us (the default action, or the handler
    // that was there before: a sanitizer's report, for instance).
    handlers.passOn(sig);
}

void onEventSignal(int sig) {
    switch (sig) {
        case SIGINT: requestBreak(); break;
        case SIGWINCH: redrawPending = 1; break;
        case SIGTSTP: {
            // Stopped from outside (Ctrl-Z is a key): the terminal is the shell's meanwhile.
            const int saved = errno;
            restoreForSignal(false);
            stoppedBySignal = 1;
            ::kill(::getpid(), SIGSTOP);
            errno = saved;
            break;
        }
        case SIGCONT:
            if (taken.load() && !lent.load()) {
                // Continued in the foreground: raw again. In the background (`bg`) the
                // settings wait until a key is needed.
                const int saved = errno;
                if (inForeground()) applyRaw(TCSANOW);
                if (stoppedBySignal) writeScreen(enterBytes.load());
                errno = saved;
            }
            stoppedBySignal = 0;
            redrawPending = 1;
            break;
        default: break;
    }
    wake();
}

void restoreAtExit() {
    // exit() from somewhere without the program's end: still leave the terminal sane.
    if (!taken.load()) return;
    restoreForSignal(true);
    taken.store(false);
}

bool openWakePipe() {
    if (wakePipe[0] >= 0) return true;
    if (::pipe(wakePipe) != 0) return false;
    for (const int fd : wakePipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

}  // namespace

bool takeTerminal(int input, int output) {
    if (taken.load()) return true;
    if (::tcgetattr(input, &savedSettings) != 0) return false;
    inputFd.store(input);
    outputFd.store(output);
    openWakePipe();
    static const bool registered = std::atexit(restoreAtExit) == 0;
    (void)registered;
    enterBytes.store("");
    leaveBytes.store("");
    lent.store(false);
    handlers.releaseAll();
    // A signal that ends the program and is ignored on purpose (nohup) stays ignored.
    for (const int sig : FatalSignals) handlers.take(sig, onFatalSignal, true);
    for (const int sig : EventSignals) handlers.take(sig, onEventSignal, false);
    rawInForce.store(false);
    taken.store(true);
    if (inForeground()) applyRaw(TCSADRAIN);
    return true;
}

void needKeys() {
    if (!taken.load() || lent.load() || rawInForce.load()) return;
    applyRaw(TCSADRAIN);  // in the background this stops the program until it is foreground
}

void releaseTerminal() {
    if (!taken.load()) return;
    if (rawInForce.exchange(false)) {
        ::tcsetattr(inputFd.load(), TCSADRAIN, &savedSettings);
        ::tcflush(inputFd.load(), TCIFLUSH);
    }
    taken.store(false);
    handlers.releaseAll();
    enterBytes.store("");
    leaveBytes.store("");
}

void lendTerminalSettings() {
    if (!taken.load() || lent.load()) return;
    lent.store(true);
    if (rawInForce.exchange(false)) ::tcsetattr(inputFd.load(), TCSADRAIN, &savedSettings);
}

void reclaimTerminalSettings() {
    if (!taken.load() || !lent.load()) return;
    applyRaw(TCSADRAIN);
    lent.store(false);
}

void setScreenModeBytes(const char* enter, const char* leave) {
    enterBytes.store(enter);
    leaveBytes.store(leave);
}

int signalWakeDescriptor() { return wakePipe[0]; }

SignalEvents takeSignalEvents() {
    char buffer[64];
    while (wakePipe[0] >= 0 && ::read(wakePipe[0], buffer, sizeof buffer) > 0) {
    }
    SignalEvents events;
    if (redrawPending) {
        redrawPending = 0;
        events.redraw = true;
    }
    return events;
}

}  // namespace platform
