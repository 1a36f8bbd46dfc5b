#include "platform/presentation/terminal/terminal.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/charset/cp437.hpp"
#include "platform/host/hostwrite.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/pc/vga.hpp"
#include "platform/presentation/terminal/graphicspresenter.hpp"
#include "platform/presentation/terminal/graphicsprobe.hpp"
#include "platform/presentation/terminal/keydecoder.hpp"
#include "platform/presentation/terminal/linewriter.hpp"
#include "platform/presentation/terminal/palette.hpp"
#include "platform/presentation/terminal/plainlinewriter.hpp"
#include "platform/presentation/terminal/screenwriter.hpp"
#include "platform/presentation/terminal/termstate.hpp"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto RetracePeriod = std::chrono::nanoseconds(1'000'000'000 / 70);

// Alternate screen, the cursor saved with it; the first picture clears it.
constexpr const char* EnterFullScreen = "\x1b[?1049h";
// Modes a child program (the user's editor) may turn on and leave on, should it crash
// or forget. Input: cursor keys and keypad in application mode, bracketed paste, mouse
// and focus reports, xterm's modifyOtherKeys (back to the terminal's own setting; on,
// Ctrl-C comes as a sequence and no longer interrupts) and the kitty keyboard flags
// (their stack popped empty, then cleared for a terminal that keeps no stack). Screen:
// insert mode, reverse video, and a character set other than ASCII in G0 or shifted
// in (DEC line drawing shows letters as lines). All off is what a shell and this
// program expect. Kept as a macro so that the strings built from it stay literals,
// which the signal handlers may write.
#define QUORLAN_CHILD_MODES_OFF                                                                     \
    "\x1b[?1l\x1b>\x1b[?2004l\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l" \
    "\x1b[?1004l\x1b[>4m\x1b[<99u\x1b[=0;1u"                                                         \
    "\x1b[4l\x1b[?5l\x1b(B\x0f"
constexpr const char* ChildModesOff = QUORLAN_CHILD_MODES_OFF;
// For a program that ends while a child has the terminal: the child's modes off,
// colours reset and the cursor visible, on whatever screen the child left.
constexpr const char* ChildLeftoversOff = QUORLAN_CHILD_MODES_OFF "\x1b[0m\x1b[?25h";
// What the full screen's drawing relies on, should a child have changed it: no scroll
// margins, no origin mode, automatic wrap at the right edge.
constexpr const char* ScreenLayoutReset = "\x1b[r\x1b[?6l\x1b[?7h";
// Modes off, colours reset, cursor visible, normal screen with the cursor where it
// was. The alternate screen is cleared first: tmux, when the window has grown
// meanwhile, would otherwise pull some of its rows into the normal screen.
constexpr const char* LeaveFullScreen = QUORLAN_CHILD_MODES_OFF "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l";
#undef QUORLAN_CHILD_MODES_OFF

struct WindowSize {
    int cols = Columns;
    int rows = Rows;
    int pixelWidth = 0;  // 0: the terminal does not say
    int pixelHeight = 0;
};

WindowSize windowSize(int fd) {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return {};
    if (!plausibleScreenPixels(ws.ws_xpixel, ws.ws_ypixel)) return {ws.ws_col, ws.ws_row};
    return {ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel};
}

GraphicsPresenterMaker graphicsMaker = nullptr;

// Sets the number of sixel colour registers (xterm as a VT340 starts with 16).
constexpr const char* SixelRegistersFor256 = "\x1b[?1;3;256S";

// The time a lone Esc waits for the rest of a sequence; ESCDELAY (milliseconds) sets it.
int escDelayMilliseconds() {
    constexpr int Default = 25;
    const char* text = std::getenv("ESCDELAY");
    if (!text || !*text) return Default;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 0 || value > 10'000) return Default;
    return static_cast<int>(value);
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

class TerminalPresentation final : public Presentation, private ConsoleStream {
public:
    TerminalPresentation(int input, int output, bool cursorAddressing)
        : input_(input),
          output_(output),
          lines_(out_),
          plainLines_(out_),
          lineStream_(cursorAddressing ? static_cast<ConsoleStream&>(lines_) : plainLines_),
          cursorAddressing_(cursorAddressing),
          depth_(colourDepthFor(std::getenv("TERM"), std::getenv("COLORTERM"))),
          writer_(depth_, erasesFor(std::getenv("TERM"))),
          escDelay_(std::chrono::milliseconds(escDelayMilliseconds())) {}
    ~TerminalPresentation() override {
        if (started_) finish(ProgramEnd{});
    }

    void start() override;
    void waitForKey() override;
    void pollKeys() override;
    void delay(int milliseconds) override;
    void waitRetrace() override;
    void deviceOutput() override { presentAtMostOncePerRetrace(); }
    void waitForDevice(int fd, int milliseconds) override;
    void finish(const ProgramEnd& end) override;
    void suspend() override;
    void resume() override;
    bool standardOutputIsDevice() const override { return true; }

private:
    // The console's text stream: written at the cursor in line mode; in full screen the
    // cells are diffed instead and only the bell is passed on.
    void glyph(std::uint8_t ch, std::uint8_t attr) override {
        if (fullScreen_) return;
        lineStream_.glyph(ch, attr);
        ++lineColumn_;
    }
    void glyphs(std::string_view run, std::uint8_t attr) override {
        if (fullScreen_) return;
        lineStream_.glyphs(run, attr);
        lineColumn_ += static_cast<int>(run.size());
    }
    void bell() override { out_ += '\a'; }
    // Line mode: what came before a cursor move or a clear is sent when a retrace has
    // passed since the last write, so a name the program wrote shows whole while it
    // works on (a progress name is replaced by moving back and clearing).
    void moved(int fromCol, int fromRow, int toCol, int toRow, bool scrolled) override {
        if (fullScreen_) return;
        flushIfDue();
        lineStream_.moved(fromCol, fromRow, toCol, toRow, scrolled);
        lineColumn_ = toCol;
    }
    void clearedToEndOfLine() override {
        if (fullScreen_) return;
        flushIfDue();
        dropRowRewrittenFromColumn1();
        lineStream_.clearedToEndOfLine();
    }
    void clearedScreen() override {
        if (fullScreen_) return;
        flushIfDue();
        lineStream_.clearedScreen();
    }
    // A terminal that cannot place its cursor has no full screen: the text goes on in
    // lines (the programs that need a screen do not start on one).
    void videoModeSet(int) override {
        if (!fullScreen_ && cursorAddressing_) enterFullScreen();
    }

    void enterFullScreen();
    void enterGraphics();
    void leaveGraphics();
    GraphicsProtocol chooseGraphics();
    TerminalGeometry geometry() const;
    void present();
    void presentAtMostOncePerRetrace();
    void flush();
    void flushIfDue();
    void dropRowRewrittenFromColumn1();
    // Gives whether `device` (when not -1) can take output.
    bool waitForInput(std::optional<Clock::time_point> deadline, int device = -1);
    void readTerminal();
    void deliverKeys();

    // The terminal's screen goes nowhere else once it is gone, so a failed write is
    // dropped.
    void writeOut(std::string_view bytes) { writeAll(output_, bytes.data(), bytes.size()); }

    int input_;
    int output_;
    std::string out_;  // bytes for the terminal, written in one go
    LineWriter lines_;
    PlainLineWriter plainLines_;
    ConsoleStream& lineStream_;  // one of the two above
    bool cursorAddressing_;
    ColourDepth depth_;
    ScreenWriter writer_;
    std::unique_ptr<GraphicsPresenter> graphics_;  // made when mode 13h is first shown
    GraphicsProbe* probe_ = nullptr;               // while the terminal is being asked
    int probedPixelWidth_ = 0;                     // the window's pixels as the terminal said
    int probedPixelHeight_ = 0;
    bool graphicsShown_ = false;
    KeyDecoder decoder_;
    std::vector<DecodedKey> keys_;
    Clock::duration escDelay_;
    Clock::time_point escDeadline_{};
    // Until then a sequence begun while the terminal was asked is awaited as an answer,
    // never cut short into keys by the Esc delay.
    Clock::time_point replyDeadline_{};
    bool replyAwaited_ = false;  // the decoder holds part of such an answer
    Clock::time_point epoch_{};
    Clock::time_point lastPresent_{};
    Clock::time_point lastFlush_{};
    // Where in out_ the row was last cleared from column 1 (npos: not since the flush).
    std::size_t rowClearedAt_ = std::string::npos;
    WindowSize size_{};
    bool started_ = false;
    bool fullScreen_ = false;
    bool suspended_ = false;
    bool inputClosed_ = false;
    bool redrawPending_ = false;
    bool sizeKnown_ = false;
    bool noticeShown_ = false;
    int lineColumn_ = 1;  // the console's column in line mode: where the normal screen's cursor rests
};

void TerminalPresentation::start() {
    // Without a key input the output terminal's settings are the ones to change (its
    // output processing must be off all the same).
    takeTerminal(input_ >= 0 ? input_ : output_, output_);
    inputClosed_ = input_ < 0;
    started_ = true;
    epoch_ = lastFlush_ = Clock::now();
    console().setStream(this);
}

void TerminalPresentation::enterFullScreen() {
    flush();
    writeOut(EnterFullScreen);
    setScreenModeBytes(EnterFullScreen, LeaveFullScreen);
    fullScreen_ = true;
    sizeKnown_ = false;
}

void TerminalPresentation::flush() {
    rowClearedAt_ = std::string::npos;
    if (out_.empty()) return;
    writeOut(out_);
    out_.clear();
    lastFlush_ = Clock::now();
}

// A progress name is shown by clearing its row from column 1 and writing it there: a
// name that the next one replaces before it was sent is not sent at all, so the
// terminal gets at most one name a frame (the latest) and the last one with the flush
// that follows it.
void TerminalPresentation::dropRowRewrittenFromColumn1() {
    if (!cursorAddressing_ || lineColumn_ != 1) return;
    if (rowClearedAt_ <= out_.size() &&
        LineWriter::drewOnlyOnItsRow(std::string_view(out_).substr(rowClearedAt_)))
        out_.resize(rowClearedAt_);
    rowClearedAt_ = out_.size();
}

void TerminalPresentation::flushIfDue() {
    if (!out_.empty() && Clock::now() - lastFlush_ >= RetracePeriod) flush();
}

void TerminalPresentation::present() {
    lastPresent_ = Clock::now();
    if (suspended_) return;
    if (!fullScreen_) {
        redrawPending_ = false;
        flush();
        return;
    }
    if (redrawPending_ || !sizeKnown_) {
        // Resized or continued: the terminal's picture is unknown, everything is drawn.
        redrawPending_ = false;
        sizeKnown_ = true;
        size_ = windowSize(output_);
        noticeShown_ = false;
        out_ += "\x1b[0m\x1b[2J";
        writer_.invalidate();
        if (graphics_) graphics_->invalidate();
    }
    writer_.setFillsTerminal(size_.cols == Columns && size_.rows == Rows);
    if (size_.cols < Columns || size_.rows < Rows) {
        if (graphicsShown_) leaveGraphics();  // no picture over the notice
        if (!noticeShown_) out_ += tooSmallNotice(size_.cols, size_.rows);
        noticeShown_ = true;
        writer_.invalidate();
    } else if (console().videoMode() == TextMode) {
        if (graphicsShown_) leaveGraphics();
        writer_.update(console().memory(), {console().whereX(), console().whereY(), true}, out_);
    } else if (graphicsMaker) {
        // Mode 13h; only a program that draws pictures links a presenter for it.
        if (!graphicsShown_) enterGraphics();
        const GraphicsImage image{vga().frame().data(), &VgaDefaultPalette, &vga().text()};
        graphics_->update(image, geometry(), out_);
    }
    flush();
    if (!noticeShown_ && !keys_.empty()) deliverKeys();  // the keys held while it was too small
}

void TerminalPresentation::presentAtMostOncePerRetrace() {
    if (redrawPending_) {
        present();
        return;
    }
    if (Clock::now() - lastPresent_ < RetracePeriod) return;
    // A picture that a waiting key is about to change is not worth sending: a held key
    // or keys typed ahead then cost one picture, not one for each.
    if (console().videoMode() == GraphicsMode && keyboard().hasKey()) return;
    present();
}

TerminalGeometry TerminalPresentation::geometry() const {
    TerminalGeometry g{size_.cols, size_.rows, size_.pixelWidth, size_.pixelHeight};
    if (g.pixelWidth == 0 || g.pixelHeight == 0) {
        g.pixelWidth = probedPixelWidth_;
        g.pixelHeight = probedPixelHeight_;
    }
    return g;
}

// Asks the terminal (once, and only where asking is safe) how it can draw mode 13h.
GraphicsProtocol TerminalPresentation::chooseGraphics() {
    if (const auto known = graphicsProtocolWithoutQuery(std::getenv("QUORLAN_GRAPHICS"), std::getenv("TMUX"))) {
        // Told to draw sixel, the program cannot know how many colour registers the
        // terminal starts with, so it asks for 256 all the same.
        if (*known == GraphicsProtocol::Sixel) writeOut(SixelRegistersFor256);
        return *known;
    }
    GraphicsProbe probe;
    flush();
    writeOut(std::string(GraphicsProbe::Query));
    probe_ = &probe;
    // Keys typed meanwhile are queued as usual, in order; only the answers go to the
    // probe. An answer still coming when the patience ends is awaited on, as answer.
    const auto deadline = Clock::now() + std::chrono::milliseconds(GraphicsProbe::PatienceMilliseconds);
    replyDeadline_ = deadline + std::chrono::milliseconds(GraphicsProbe::ReplyRestMilliseconds);
    while (!probe.complete() && Clock::now() < deadline && !breakRequested() && !inputClosed_) waitForInput(deadline);
    probe_ = nullptr;
    replyAwaited_ = decoder_.pending();
    probedPixelWidth_ = probe.pixelWidth();
    probedPixelHeight_ = probe.pixelHeight();
    const GraphicsProtocol protocol = probe.protocol();
    if (protocol == GraphicsProtocol::Sixel && probe.colourRegisters() > 0 && probe.colourRegisters() < 256)
        writeOut(SixelRegistersFor256);
    return protocol;
}

void TerminalPresentation::enterGraphics() {
    if (!graphics_) graphics_ = graphicsMaker(depth_, chooseGraphics());
    // The text screen goes; the picture is drawn over a cleared screen.
    out_ += "\x1b[0m\x1b[2J";
    writer_.invalidate();
    graphics_->invalidate();
    graphicsShown_ = true;
}

void TerminalPresentation::leaveGraphics() {
    graphics_->leave(out_);
    // Clearing takes a sixel picture with it; the text screen is drawn afresh.
    out_ += "\x1b[0m\x1b[2J";
    writer_.invalidate();
    graphicsShown_ = false;
}

// Keys go to the keyboard as they come, except while the notice that the terminal is
// too small stands for the program's screen: then they wait, in order, until the
// screen can be seen again, so that nothing is done that the user could not see.
void TerminalPresentation::deliverKeys() {
    const bool hold = noticeShown_;
    bool beep = false;
    std::size_t held = 0;
    for (const DecodedKey& key : keys_) {
        switch (key.kind) {
            case DecodedKey::Kind::Plain:
            case DecodedKey::Kind::Extended:
                if (hold) keys_[held++] = key;
                else if (key.kind == DecodedKey::Kind::Plain) keyboard().push(key.code);
                else keyboard().pushExtended(key.code);
                break;
            case DecodedKey::Kind::CtrlBreak: requestBreak(); break;
            case DecodedKey::Kind::Refused: beep = true; break;
        }
    }
    keys_.resize(held);
    if (beep) {
        // The PC's keyboard beeps at a key it cannot take, there and then.
        out_ += '\a';
        flush();
    }
}

void TerminalPresentation::readTerminal() {
    char buffer[512];
    const ssize_t n = ::read(input_, buffer, sizeof buffer);
    if (n > 0) {
        decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), keys_);
        // Answers to questions: the probe's while it asks, dropped otherwise.
        for (const std::string& reply : decoder_.takeReplies())
            if (probe_) probe_->reply(reply);
        if (!decoder_.pending()) replyAwaited_ = false;
        else escDeadline_ = probe_ || replyAwaited_ ? replyDeadline_ : Clock::now() + escDelay_;
        deliverKeys();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The terminal hung up: no key will ever come, so the program ends as on Ctrl-Break.
        inputClosed_ = true;
        requestBreak();
    }
}

// Waits until input or a signal arrives, `device` can take output, or the deadline
// (none: no limit) passes, and queues the keys that came. An Esc that may begin a
// sequence becomes the Esc key when nothing follows it within the Esc delay.
bool TerminalPresentation::waitForInput(std::optional<Clock::time_point> deadline, int device) {
    needKeys();
    if (decoder_.pending() && (!deadline || escDeadline_ < *deadline)) deadline = escDeadline_;
    pollfd fds[3] = {{inputClosed_ ? -1 : input_, POLLIN, 0}, {signalWakeDescriptor(), POLLIN, 0}, {device, POLLOUT, 0}};
    const int ready = ::poll(fds, 3, deadline ? millisecondsUntil(*deadline) : -1);
    if (ready > 0 && (fds[1].revents & POLLIN)) {
        if (takeSignalEvents().redraw) redrawPending_ = true;
    }
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) readTerminal();
    if (decoder_.pending() && Clock::now() >= escDeadline_) {
        decoder_.timeout(keys_);
        replyAwaited_ = false;
        deliverKeys();
    }
    // A device that has gone counts as ready: the write that follows tells the failure.
    return ready > 0 && device >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP | POLLNVAL)) != 0;
}

void TerminalPresentation::waitForKey() {
    present();
    if (inputClosed_) {
        requestBreak();  // no key will ever come
        return;
    }
    while (!keyboard().hasKey() && !breakRequested()) {
        waitForInput(std::nullopt);
        if (redrawPending_) present();
    }
}

void TerminalPresentation::pollKeys() {
    presentAtMostOncePerRetrace();
    waitForInput(Clock::now());
}

void TerminalPresentation::delay(int milliseconds) {
    present();
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    // Keys typed meanwhile are queued, as the PC's keyboard buffer keeps them; a
    // Ctrl-Break ends the wait early, since the program acts on it next anyway.
    while (Clock::now() < deadline && !breakRequested()) {
        waitForInput(deadline);
        if (redrawPending_) present();
    }
}

void TerminalPresentation::waitForDevice(int fd, int milliseconds) {
    present();
    std::optional<Clock::time_point> deadline;
    if (milliseconds >= 0) deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (!breakRequested() && (!deadline || Clock::now() < *deadline)) {
        if (waitForInput(deadline, fd)) return;
        if (redrawPending_) present();
    }
}

void TerminalPresentation::waitRetrace() {
    const auto sinceStart = Clock::now() - epoch_;
    const auto next = epoch_ + (sinceStart / RetracePeriod + 1) * RetracePeriod;
    while (Clock::now() < next && !breakRequested()) waitForInput(next);
    presentAtMostOncePerRetrace();
}

void TerminalPresentation::finish(const ProgramEnd& end) {
    if (!started_) return;
    if (fullScreen_ && !suspended_) {
        // The program's last words were written into the full screen, which is about to
        // go: they are written again on the normal screen, where they stay.
        std::string bytes;
        if (graphicsShown_) graphics_->leave(bytes);  // a kitty picture outlives the screen it is on
        graphicsShown_ = false;
        bytes += LeaveFullScreen;
        if (!end.finalMessage.empty() && lineColumn_ != 1) bytes += "\r\n";  // on a line of its own
        if (!end.finalMessage.empty() && !end.context.empty()) {
            for (const char c : end.context) bytes += cp437ToUtf8(static_cast<std::uint8_t>(c));
            bytes += "\r\n";
        }
        for (const char c : end.finalMessage) bytes += cp437ToUtf8(static_cast<std::uint8_t>(c));
        if (!end.finalMessage.empty()) bytes += "\r\n";
        writeOut(bytes);
        setScreenModeBytes("", "");
    } else if (!suspended_) {
        // The shell's prompt starts on a row of its own, as it did after DOS programs
        // (the lister's last progress name stays where it is).
        if (lineColumn_ != 1) out_ += "\r\n";
        flush();
    }
    out_.clear();
    releaseTerminal();
    console().setStream(nullptr);
    started_ = false;
}

void TerminalPresentation::suspend() {
    if (!started_ || suspended_) return;
    if (fullScreen_) {
        out_.clear();
        if (graphicsShown_) graphics_->leave(out_);
        graphicsShown_ = false;
        out_ += LeaveFullScreen;
        writeOut(out_);
        out_.clear();
    } else {
        flush();
    }
    // Should the program end while the child runs, what the child turned on goes off.
    setScreenModeBytes("", ChildLeftoversOff);
    lendTerminalSettings();
    suspended_ = true;
}

void TerminalPresentation::resume() {
    if (!suspended_) return;
    reclaimTerminalSettings();
    suspended_ = false;
    // Whatever the child left on is switched off before anything is drawn or read:
    // before the alternate screen is entered, which saves the character sets with the
    // cursor for the normal screen, and again on it (the kitty keyboard flags are the
    // screen's own).
    writeOut(ChildModesOff);
    if (!fullScreen_) {
        setScreenModeBytes("", "");
        return;
    }
    writeOut(EnterFullScreen);
    writeOut(ChildModesOff);
    writeOut(ScreenLayoutReset);
    setScreenModeBytes(EnterFullScreen, LeaveFullScreen);
    redrawPending_ = true;
    present();
}

}  // namespace

void setGraphicsPresenterMaker(GraphicsPresenterMaker maker) { graphicsMaker = maker; }

std::unique_ptr<Presentation> makeTerminalPresentation(int inputFd, int outputFd, bool cursorAddressing) {
    return std::make_unique<TerminalPresentation>(inputFd, outputFd, cursorAddressing);
}

}  // namespace platform
