// The screen side of the terminal presentation: the console's text written in lines
// at the terminal's cursor until the first video mode set, then the full screen in
// the alternate screen (text mode through the screen writer, mode 13h through the
// picture presenter, or the notice that the window is too small), and the bytes that
// leave it for a child program or at the end.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc/console.hpp"
#include "platform/presentation/presentation.hpp"
#include "platform/presentation/terminal/graphicspresenter.hpp"
#include "platform/presentation/terminal/linewriter.hpp"
#include "platform/presentation/terminal/plainlinewriter.hpp"
#include "platform/presentation/terminal/screenwriter.hpp"

namespace platform {

using TerminalClock = std::chrono::steady_clock;

// The screen reaches the terminal at most once a retrace of the PC's 70 Hz text mode.
inline constexpr auto RetracePeriod = std::chrono::nanoseconds(1'000'000'000 / 70);

// How mode 13h is to be drawn, as the terminal answered (its pixels 0 when it did not say).
struct GraphicsChoice {
    GraphicsProtocol protocol = GraphicsProtocol::Symbols;
    KittyFrameEdits frameEdits = KittyFrameEdits::Unsupported;
    int pixelWidth = 0;
    int pixelHeight = 0;
};

class TerminalScreen final : public ConsoleStream {
public:
    // What the terminal shows of the program.
    enum class Showing {
        Lines,     // the console's text at the cursor of the normal screen
        Text,      // full screen: the text console's cells
        Picture,   // full screen: mode 13h through the picture presenter
        TooSmall,  // full screen: the notice that the window cannot hold the screen
    };

    // Without `cursorAddressing` the console is written in plain lines, never full screen.
    TerminalScreen(int output, bool cursorAddressing);

    Showing showing() const { return showing_; }
    // Keys wait, in order, while the notice stands for the program's screen, so that
    // nothing is done that the user could not see.
    bool holdsKeys() const { return showing_ == Showing::TooSmall; }

    // Sends what changed since the last call. `redraw`: the terminal's picture is lost
    // (resized, continued), so everything is drawn. Mode 13h's presenter is made at its
    // first picture, with what `choose` finds the terminal can draw.
    void present(bool redraw, const std::function<GraphicsChoice()>& choose);

    // The bytes gathered so far, to the terminal.
    void flush();
    // Bytes straight to the terminal, before those gathered.
    void writeOut(std::string_view bytes);
    // The PC's keyboard beeps at a key it cannot take, there and then.
    void beep();
    // From now on the line mode's bytes count as sent a retrace after `now`.
    void startClock(TerminalClock::time_point now) { lastFlush_ = now; }

    // A child program takes the terminal: the normal screen, the picture taken down.
    void handToChild();
    // The child has ended: whatever it left on is switched off and the full screen
    // entered again, to be drawn whole at the next present.
    void takeBackFromChild();
    // The program ends: its last words on the normal screen, where they stay.
    void leave(const ProgramEnd& end);
    // Bytes gathered and not sent are dropped.
    void discard() { out_.clear(); }

private:
    // The console's text stream: written at the cursor in line mode; in full screen the
    // cells are diffed instead and only the bell is passed on.
    void glyph(std::uint8_t ch, std::uint8_t attr) override;
    void glyphs(std::string_view run, std::uint8_t attr) override;
    void bell() override { out_ += '\a'; }
    void moved(int fromCol, int fromRow, int toCol, int toRow, bool scrolled) override;
    void clearedToEndOfLine() override;
    void clearedScreen() override;
    void videoModeSet(int) override;

    struct WindowSize {
        int cols = Columns;
        int rows = Rows;
        int pixelWidth = 0;  // 0: the terminal does not say
        int pixelHeight = 0;
    };
    static WindowSize windowSize(int fd);

    bool fullScreen() const { return showing_ != Showing::Lines; }
    void enterFullScreen();
    void drawFullScreen(bool redraw, const std::function<GraphicsChoice()>& choose);
    void enterGraphics(const std::function<GraphicsChoice()>& choose);
    void leaveGraphics();
    TerminalGeometry geometry() const;
    void flushIfDue();
    void dropRowRewrittenFromColumn1();

    const int output_;
    std::string out_;  // bytes for the terminal, written in one go
    LineWriter lines_;
    PlainLineWriter plainLines_;
    ConsoleStream& lineStream_;  // one of the two above
    const bool cursorAddressing_;
    const ColourDepth depth_;
    ScreenWriter writer_;
    std::unique_ptr<GraphicsPresenter> graphics_;  // made when mode 13h is first shown
    int probedPixelWidth_ = 0;                     // the window's pixels as the terminal said
    int probedPixelHeight_ = 0;
    Showing showing_ = Showing::Lines;
    std::optional<WindowSize> size_;  // read when the full screen is first drawn, and on each redraw
    TerminalClock::time_point lastFlush_{};
    // Where in out_ the row was last cleared from column 1 (npos: not since the flush).
    std::size_t rowClearedAt_ = std::string::npos;
    int lineColumn_ = 1;  // the console's column in line mode: where the normal screen's cursor rests
};

}  // namespace platform
