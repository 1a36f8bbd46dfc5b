#include "platform/presentation/terminal/plainlinewriter.hpp"

#include "platform/charset/cp437.hpp"

namespace platform {

void PlainLineWriter::glyph(std::uint8_t ch, std::uint8_t) {
    out_ += cp437ToUtf8(ch);
    const auto at = static_cast<std::size_t>(col_ - 1);
    if (row_.size() <= at) row_.resize(at + 1, ' ');
    row_[at] = static_cast<char>(ch);
    ++col_;
}

void PlainLineWriter::bell() { out_ += '\a'; }

void PlainLineWriter::newRow() {
    out_ += col_ == 1 ? "\n" : "\r\n";
    row_.clear();
    col_ = 1;
}

void PlainLineWriter::goTo(int col) {
    if (col < col_) {
        out_ += '\r';
        col_ = 1;
    }
    // Forward over the row by writing again what it shows (blanks past its end).
    while (col_ < col) {
        const auto at = static_cast<std::size_t>(col_ - 1);
        if (row_.size() <= at) row_.resize(at + 1, ' ');
        out_ += cp437ToUtf8(static_cast<std::uint8_t>(row_[at]));
        ++col_;
    }
}

void PlainLineWriter::moved(int fromCol, int fromRow, int toCol, int toRow, bool scrolled) {
    if (fromCol > Columns) {
        newRow();  // the wrap after column 80
        return;
    }
    int down = toRow - fromRow;
    if (scrolled) ++down;
    for (int i = 0; i < down; ++i) newRow();
    goTo(toCol);
}

void PlainLineWriter::clearedToEndOfLine() {
    const int from = col_;
    const int shownTo = static_cast<int>(row_.size());
    if (shownTo < from) return;
    out_.append(static_cast<std::size_t>(shownTo - from + 1), ' ');
    col_ = shownTo + 1;
    row_.resize(static_cast<std::size_t>(from - 1));
    goTo(from);
}

// The screen cannot be cleared: the text goes on from a fresh row.
void PlainLineWriter::clearedScreen() {
    if (col_ > 1 || !row_.empty()) newRow();
}

}  // namespace platform
