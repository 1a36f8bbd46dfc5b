#include "platform/display/plain.hpp"

#include <unistd.h>

#include <string>

#include "platform/console.hpp"
#include "platform/cp437.hpp"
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
            out_ += '\n';
        } else if (toCol < fromCol) {
            out_ += toCol == 1 ? "\r" : "\b";
        }
        if (out_.size() > 4096) flush();
    }
    void clearedToEndOfLine() override {}
    void clearedScreen() override {}
    void videoModeSet(int) override {}
    void flush() {
        std::size_t done = 0;
        while (done < out_.size()) {
            const ssize_t n = ::write(STDERR_FILENO, out_.data() + done, out_.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        out_.clear();
    }

private:
    std::string out_;
};

class PlainDisplay : public Display {
public:
    void start() override { console().setStream(&stream_); }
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
    }

private:
    PlainStream stream_;
};

}  // namespace

std::unique_ptr<Display> makePlainDisplay() { return std::make_unique<PlainDisplay>(); }

}  // namespace platform
