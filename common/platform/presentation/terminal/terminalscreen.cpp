#include "platform/presentation/terminal/terminalscreen.hpp"

#include <sys/ioctl.h>

#include <cstdlib>

#include "platform/charset/cp437.hpp"
#include "platform/host/hostwrite.hpp"
#include "platform/pc/vga.hpp"
#include "platform/presentation/terminal/termstate.hpp"
#include "platform/presentation/terminal/toosmallnotice.hpp"

namespace platform {

namespace {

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

// Default colours, the screen cleared.
constexpr const char* ClearScreen = "\x1b[0m\x1b[2J";

GraphicsPresenterMaker graphicsMaker = nullptr;

}  // namespace

void setGraphicsPresenterMaker(GraphicsPresenterMaker maker) { graphicsMaker = maker; }

TerminalScreen::TerminalScreen(int output, bool cursorAddressing)
    : output_(output),
      lines_(out_),
      plainLines_(out_),
      lineStream_(cursorAddressing ? static_cast<ConsoleStream&>(lines_) : plainLines_),
      cursorAddressing_(cursorAddressing),
      depth_(colourDepthFor(std::getenv("TERM"), std::getenv("COLORTERM"))),
      writer_(depth_, erasesFor(std::getenv("TERM"))) {}

TerminalScreen::WindowSize TerminalScreen::windowSize(int fd) {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return {};
    if (!plausibleScreenPixels(ws.ws_xpixel, ws.ws_ypixel)) return {ws.ws_col, ws.ws_row};
    return {ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel};
}

// The terminal's screen goes nowhere else once it is gone, so a failed write is dropped.
void TerminalScreen::writeOut(std::string_view bytes) { writeAll(output_, bytes.data(), bytes.size()); }

void TerminalScreen::flush() {
    rowClearedAt_ = std::string::npos;
    if (out_.empty()) return;
    writeOut(out_);
    out_.clear();
    lastFlush_ = TerminalClock::now();
}

void TerminalScreen::beep() {
    out_ += '\a';
    flush();
}

void TerminalScreen::glyph(std::uint8_t ch, std::uint8_t attr) {
    if (fullScreen()) return;
    lineStream_.glyph(ch, attr);
    ++lineColumn_;
}

void TerminalScreen::glyphs(std::string_view run, std::uint8_t attr) {
    if (fullScreen()) return;
    lineStream_.glyphs(run, attr);
    lineColumn_ += static_cast<int>(run.size());
}

// Line mode: what came before a cursor move or a clear is sent when a retrace has
// passed since the last write, so a name the program wrote shows whole while it works
// on (a progress name is replaced by moving back and clearing).
void TerminalScreen::moved(int fromCol, int fromRow, int toCol, int toRow, bool scrolled) {
    if (fullScreen()) return;
    flushIfDue();
    lineStream_.moved(fromCol, fromRow, toCol, toRow, scrolled);
    lineColumn_ = toCol;
}

void TerminalScreen::clearedToEndOfLine() {
    if (fullScreen()) return;
    flushIfDue();
    dropRowRewrittenFromColumn1();
    lineStream_.clearedToEndOfLine();
}

void TerminalScreen::clearedScreen() {
    if (fullScreen()) return;
    flushIfDue();
    lineStream_.clearedScreen();
}

// A terminal that cannot place its cursor has no full screen: the text goes on in
// lines (the programs that need a screen do not start on one).
void TerminalScreen::videoModeSet(int) {
    if (!fullScreen() && cursorAddressing_) enterFullScreen();
}

void TerminalScreen::flushIfDue() {
    if (!out_.empty() && TerminalClock::now() - lastFlush_ >= RetracePeriod) flush();
}

// A progress name is shown by clearing its row from column 1 and writing it there: a
// name that the next one replaces before it was sent is not sent at all, so the
// terminal gets at most one name a frame (the latest) and the last one with the flush
// that follows it.
void TerminalScreen::dropRowRewrittenFromColumn1() {
    if (!cursorAddressing_ || lineColumn_ != 1) return;
    if (rowClearedAt_ <= out_.size() && LineWriter::drewOnlyOnItsRow(std::string_view(out_).substr(rowClearedAt_)))
        out_.resize(rowClearedAt_);
    rowClearedAt_ = out_.size();
}

void TerminalScreen::enterFullScreen() {
    flush();
    writeOut(EnterFullScreen);
    setScreenModeBytes(EnterFullScreen, LeaveFullScreen);
    showing_ = Showing::Text;
    size_.reset();
}

void TerminalScreen::present(bool redraw, const std::function<GraphicsChoice()>& choose) {
    if (fullScreen()) drawFullScreen(redraw, choose);
    flush();
}

void TerminalScreen::drawFullScreen(bool redraw, const std::function<GraphicsChoice()>& choose) {
    if (redraw || !size_) {
        // Resized or continued: the terminal's picture is unknown, everything is drawn.
        size_ = windowSize(output_);
        if (showing_ == Showing::TooSmall) showing_ = Showing::Text;
        out_ += ClearScreen;
        writer_.invalidate();
        if (graphics_) graphics_->invalidate();
    }
    const WindowSize size = *size_;
    writer_.setFillsTerminal(size.cols == Columns && size.rows == Rows);
    if (size.cols < Columns || size.rows < Rows) {
        if (showing_ == Showing::Picture) leaveGraphics();  // no picture over the notice
        if (showing_ != Showing::TooSmall) out_ += tooSmallNotice(size.cols, size.rows);
        showing_ = Showing::TooSmall;
        writer_.invalidate();
    } else if (console().videoMode() == TextMode) {
        if (showing_ == Showing::Picture) leaveGraphics();
        writer_.update(console().memory(), {console().whereX(), console().whereY(), true}, out_);
    } else if (graphicsMaker) {
        // Mode 13h; only a program that draws pictures links a presenter for it.
        if (showing_ != Showing::Picture) enterGraphics(choose);
        const GraphicsImage image{vga().frame().data(), &VgaDefaultPalette, &vga().text()};
        graphics_->update(image, geometry(), out_);
    }
}

void TerminalScreen::enterGraphics(const std::function<GraphicsChoice()>& choose) {
    if (!graphics_) {
        const GraphicsChoice choice = choose();
        probedPixelWidth_ = choice.pixelWidth;
        probedPixelHeight_ = choice.pixelHeight;
        graphics_ = graphicsMaker(depth_, choice.protocol, choice.frameEdits);
    }
    // The text screen goes; the picture is drawn over a cleared screen.
    out_ += ClearScreen;
    writer_.invalidate();
    graphics_->invalidate();
    showing_ = Showing::Picture;
}

void TerminalScreen::leaveGraphics() {
    graphics_->leave(out_);
    // Clearing takes a sixel picture with it; the text screen is drawn afresh.
    out_ += ClearScreen;
    writer_.invalidate();
    showing_ = Showing::Text;
}

TerminalGeometry TerminalScreen::geometry() const {
    const WindowSize size = size_.value_or(WindowSize{});
    TerminalGeometry g{size.cols, size.rows, size.pixelWidth, size.pixelHeight};
    if (g.pixelWidth == 0 || g.pixelHeight == 0) {
        g.pixelWidth = probedPixelWidth_;
        g.pixelHeight = probedPixelHeight_;
    }
    return g;
}

void TerminalScreen::handToChild() {
    if (fullScreen()) {
        out_.clear();
        if (showing_ == Showing::Picture) {
            graphics_->leave(out_);
            showing_ = Showing::Text;
        }
        out_ += LeaveFullScreen;
        writeOut(out_);
        out_.clear();
    } else {
        flush();
    }
    // Should the program end while the child runs, what the child turned on goes off.
    setScreenModeBytes("", ChildLeftoversOff);
}

void TerminalScreen::takeBackFromChild() {
    // Whatever the child left on is switched off before anything is drawn or read:
    // before the alternate screen is entered, which saves the character sets with the
    // cursor for the normal screen, and again on it (the kitty keyboard flags are the
    // screen's own).
    writeOut(ChildModesOff);
    if (!fullScreen()) {
        setScreenModeBytes("", "");
        return;
    }
    writeOut(EnterFullScreen);
    writeOut(ChildModesOff);
    writeOut(ScreenLayoutReset);
    setScreenModeBytes(EnterFullScreen, LeaveFullScreen);
    size_.reset();  // drawn whole, the window's size read again
}

void TerminalScreen::leave(const ProgramEnd& end) {
    if (!fullScreen()) {
        // The shell's prompt starts on a row of its own, as it did after DOS programs
        // (the lister's last progress name stays where it is).
        if (lineColumn_ != 1) out_ += "\r\n";
        flush();
        return;
    }
    // The program's last words were written into the full screen, which is about to
    // go: they are written again on the normal screen, where they stay.
    std::string bytes;
    if (showing_ == Showing::Picture) {
        graphics_->leave(bytes);  // a kitty picture outlives the screen it is on
        showing_ = Showing::Text;
    }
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
}

}  // namespace platform
