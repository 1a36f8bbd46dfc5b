// The console's text stream written into a terminal that cannot move its cursor (TERM
// dumb, a printing terminal, an editor's shell buffer): only glyphs, CR and LF. A move
// back along the row is a CR and the row's glyphs written again up to the place; a
// clear to the end of the row writes blanks over what the row shows. Rows above cannot
// be reached: a move up stays on the row.
#pragma once

#include <string>

#include "platform/pc/console.hpp"

namespace platform {

class PlainLineWriter : public ConsoleStream {
public:
    explicit PlainLineWriter(std::string& out) : out_(out) {}

    void glyph(std::uint8_t ch, std::uint8_t attr) override;
    void bell() override;
    void moved(int fromCol, int fromRow, int toCol, int toRow, bool scrolled) override;
    void clearedToEndOfLine() override;
    void clearedScreen() override;
    void videoModeSet(int) override {}

private:
    void newRow();
    void goTo(int col);

    std::string& out_;
    std::string row_;  // the code page 437 bytes the terminal's current row shows
    int col_ = 1;      // the terminal's cursor column on that row
};

}  // namespace platform
