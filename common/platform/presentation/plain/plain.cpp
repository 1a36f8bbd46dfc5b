#include "platform/presentation/plain/plain.hpp"

#include <string>

#include "platform/charset/cp437.hpp"
#include "platform/host/hostwrite.hpp"
#include "platform/host/interrupts.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"

namespace platform {

namespace {

constexpr int StandardError = 2;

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
        writeText(StandardError, out_);  // nowhere to report a failure
        out_.clear();
    }

private:
    std::string out_;
};

void onInterrupt() { requestBreak(); }

class PlainPresentation : public Presentation {
public:
    void start() override {
        console().setStream(&stream_);
        host::takeEndingRequests();
        // Ctrl-C is Ctrl-Break here too, which the program acts on at its next output or
        // file operation (exit code 255), instead of being killed halfway.
        host::takeInterrupt(onInterrupt);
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
        host::releaseInterrupt();
        host::releaseEndingRequests();
    }
    bool standardOutputIsDevice() const override { return false; }

private:
    PlainStream stream_;
};

}  // namespace

std::unique_ptr<Presentation> makePlainPresentation() { return std::make_unique<PlainPresentation>(); }

}  // namespace platform
