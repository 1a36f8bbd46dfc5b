#include "platform/pc/console.hpp"

#include <algorithm>

#include "platform/pc/textfield.hpp"

namespace platform {

Console& console() {
    static Console instance;
    return instance;
}

void Console::reset() {
    fillBlank(text_, 0, TextBytes, 0x07);
    vga().setMode(TextMode);
    col_ = row_ = 1;
    attr_ = normalAttr_ = 0x07;
    directVideo_ = true;
}

namespace {

bool isControl(char c) { return c == 7 || c == 8 || c == 10 || c == 13; }

}  // namespace

void Console::write(std::string_view bytes) {
    if (outputCheck_) outputCheck_();
    while (!bytes.empty()) {
        // Text-mode glyphs that stay on the row (the last column wraps) go in as one run.
        if (videoMode() == TextMode && col_ < Columns && !isControl(bytes.front())) {
            std::size_t run = 1;
            const auto room = static_cast<std::size_t>(Columns - col_);
            while (run < bytes.size() && run < room && !isControl(bytes[run])) ++run;
            std::uint8_t* cell = text_.data() + cellOffset(col_, row_);
            for (std::size_t i = 0; i < run; ++i, cell += 2) {
                cell[0] = static_cast<std::uint8_t>(bytes[i]);
                cell[1] = attr_;
            }
            if (stream_) stream_->glyphs(bytes.substr(0, run), attr_);
            col_ += static_cast<int>(run);
            bytes.remove_prefix(run);
            continue;
        }
        const auto b = static_cast<std::uint8_t>(bytes.front());
        bytes.remove_prefix(1);
        switch (b) {
            case 7:
                if (stream_) stream_->bell();
                break;
            case 8:
                if (col_ > 1) moveTo(col_ - 1, row_, false);
                break;
            case 10: lineFeed(); break;
            case 13: moveTo(1, row_, false); break;
            default: put(b); break;
        }
    }
}

void Console::writeLine(std::string_view bytes) {
    write(bytes);
    write("\r\n");
}

void Console::writeInt(long long value, int width) { write(rightAligned(value, width)); }

void Console::put(std::uint8_t ch) {
    if (drawsIntoFrame()) {
        vga().drawChar(col_, row_, ch, attr_);
    } else if (videoMode() == TextMode) {
        const int at = cellOffset(col_, row_);
        text_[at] = ch;
        text_[at + 1] = attr_;
    }
    // Direct writes in mode 13h go to text memory that the adapter does not show.
    if (stream_) stream_->glyph(ch, attr_);
    if (col_ < lineWidth()) {
        ++col_;  // a glyph moves the cursor right; the stream follows on its own
    } else {
        const int fromRow = row_;
        col_ = 1;
        bool scrolled = false;
        if (row_ < Rows) {
            ++row_;
        } else {
            scrollUp();
            scrolled = true;
        }
        if (stream_) stream_->moved(lineWidth() + 1, fromRow, col_, row_, scrolled);
    }
}

void Console::lineFeed() {
    if (row_ < Rows) {
        moveTo(col_, row_ + 1, false);
    } else {
        scrollUp();
        moveTo(col_, row_, true);
    }
}

void Console::moveTo(int col, int row, bool scrolled) {
    const int fromCol = col_;
    const int fromRow = row_;
    col_ = col;
    row_ = row;
    if (stream_) stream_->moved(fromCol, fromRow, col, row, scrolled);
}

void Console::scrollUp() {
    if (drawsIntoFrame()) {
        vga().scrollUp();
        return;
    }
    std::copy(text_.begin() + 160, text_.end(), text_.begin());
    fillBlank(text_, TextBytes - 160, TextBytes, attr_);
}

void Console::gotoXY(int col, int row) {
    if (col < 1 || col > lineWidth() || row < 1 || row > Rows) return;
    moveTo(col, row, false);
}

void Console::clearToEndOfLine() {
    fillBlank(text_, cellOffset(col_, row_), cellOffset(1, row_ + 1), attr_);
    if (stream_) stream_->clearedToEndOfLine();
}

void Console::clearScreen() {
    fillBlank(text_, 0, TextBytes, attr_);
    col_ = row_ = 1;
    if (stream_) stream_->clearedScreen();
}

void Console::setVideoMode(int mode) {
    vga().setMode(mode);
    if (mode != GraphicsMode) {
        attr_ = normalAttr_;
        directVideo_ = true;
        fillBlank(text_, 0, TextBytes, attr_);
    }
    col_ = row_ = 1;
    if (stream_) stream_->videoModeSet(mode);
}

}  // namespace platform
