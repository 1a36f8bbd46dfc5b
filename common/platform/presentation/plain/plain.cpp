#include "platform/presentation/plain/plain.hpp"

#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/charset/cp437.hpp"
#include "platform/host/hostwrite.hpp"
#include "platform/host/unfinishedfiles.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"

namespace platform {

namespace {

class PlainStream : public ConsoleStream {
public:
    ~PlainStream() override { flush(); }
    void glyph(std::uint8_t ch, std::uint8_t) override { out_ += cp437ToUtf8(ch); }
    void bell() override {}
    void moved(int fromCol, int fromRow, int toCol, int toRow, bool scrolled) override {
        if (toRow != fromRow || scrolled) {
            // Each line goes out as it ends, so that messages come before whatever the
            // program writes to standard output after them (`brindex > f 2>&1`).
            out_ += '\n';
            flush();
        } else if (toCol < fromCol) {
            out_ += toCol == 1 ? "\r" : "\b";
        }
    }
    void clearedToEndOfLine() override {}
    void clearedScreen() override {}
    void videoModeSet(int) override {}
    void flush() {
        writeAll(STDERR_FILENO, out_.data(), out_.size());  // nowhere to report a failure
        out_.clear();
    }

private:
    std::string out_;
};

void onInterrupt(int) { requestBreak(); }

// Hang-up and termination end the program as they would without us, once a file half
// written under a temporary name is gone.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP};
struct sigaction previousEnding[sizeof EndingSignals / sizeof EndingSignals[0]];
bool endingTaken[sizeof EndingSignals / sizeof EndingSignals[0]] = {};

void onEndingSignal(int sig) {
    removeUnfinishedFiles();
    for (std::size_t i = 0; i < sizeof EndingSignals / sizeof EndingSignals[0]; ++i)
        if (EndingSignals[i] == sig) ::sigaction(sig, &previousEnding[i], nullptr);
    ::raise(sig);  // delivered as soon as this handler returns
}

void takeEndingSignals() {
    for (std::size_t i = 0; i < sizeof EndingSignals / sizeof EndingSignals[0]; ++i) {
        // Ignored on purpose (nohup), it stays ignored.
        if (::sigaction(EndingSignals[i], nullptr, &previousEnding[i]) != 0 ||
            previousEnding[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = onEndingSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(EndingSignals[i], &action, nullptr);
        endingTaken[i] = true;
    }
}

void releaseEndingSignals() {
    for (std::size_t i = 0; i < sizeof EndingSignals / sizeof EndingSignals[0]; ++i) {
        if (endingTaken[i]) ::sigaction(EndingSignals[i], &previousEnding[i], nullptr);
        endingTaken[i] = false;
    }
}

class PlainPresentation : public Presentation {
public:
    void start() override {
        console().setStream(&stream_);
        takeEndingSignals();
        // Ctrl-C is Ctrl-Break here too, which the program acts on at its next output or
        // file operation (exit code 255), instead of being killed halfway. Ignored on
        // purpose (a background job of a script), it stays ignored.
        if (::sigaction(SIGINT, nullptr, &previousInterrupt_) != 0 || previousInterrupt_.sa_handler == SIG_IGN) return;
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, nullptr);
        interruptTaken_ = true;
    }
    void waitForKey() override {
        stream_.flush();
        requestBreak();
    }
    void pollKeys() override {}
    void delay(int) override { stream_.flush(); }
    void waitRetrace() override {}
    void finish(const ProgramEnd&) override {
        stream_.flush();
        console().setStream(nullptr);
        if (interruptTaken_) ::sigaction(SIGINT, &previousInterrupt_, nullptr);
        interruptTaken_ = false;
        releaseEndingSignals();
    }
    bool standardOutputIsDevice() const override { return false; }

private:
    PlainStream stream_;
    struct sigaction previousInterrupt_ {};
    bool interruptTaken_ = false;
};

}  // namespace

std::unique_ptr<Presentation> makePlainPresentation() { return std::make_unique<PlainPresentation>(); }

}  // namespace platform
