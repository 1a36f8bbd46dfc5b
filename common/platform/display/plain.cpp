#include "platform/display/plain.hpp"

#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/console.hpp"
#include "platform/cp437.hpp"
#include "platform/hostwrite.hpp"
#include "platform/keyboard.hpp"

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

class PlainDisplay : public Display {
public:
    void start() override {
        console().setStream(&stream_);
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
    }
    bool standardOutputIsDevice() const override { return false; }

private:
    PlainStream stream_;
    struct sigaction previousInterrupt_ {};
    bool interruptTaken_ = false;
};

}  // namespace

std::unique_ptr<Display> makePlainDisplay() { return std::make_unique<PlainDisplay>(); }

}  // namespace platform
