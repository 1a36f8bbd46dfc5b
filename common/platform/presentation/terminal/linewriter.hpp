// The console's text stream written into the user's terminal at its cursor, the way a
// command-line program writes: glyphs as UTF-8, cursor moves as relative movements,
// so that what is already on the terminal stays and the terminal scrolls as the
// console does, whether the terminal's output processing is off (LF only moves down)
// or on.
#pragma once

#include <string>
#include <string_view>

#include "platform/pc/console.hpp"

namespace platform {

class LineWriter : public ConsoleStream {
public:
    explicit LineWriter(std::string& out) : out_(out) {}

    void glyph(std::uint8_t ch, std::uint8_t attr) override;
    void bell() override;
    void moved(int fromCol, int fromRow, int toCol, int toRow, bool scrolled) override;
    void clearedToEndOfLine() override;
    void clearedScreen() override;
    void videoModeSet(int) override {}

    // Whether bytes this writer sent, starting with the cursor in column 1, drew on that
    // row only and left the cursor there (text, carriage returns, backspaces, erases to
    // the end of the line): a clear of the row from column 1 then leaves the terminal
    // as it would be without them.
    static bool drewOnlyOnItsRow(std::string_view bytes);

private:
    std::string& out_;
};

}  // namespace platform
