#include "platform/presentation/terminal/linewriter.hpp"

#include "platform/charset/cp437.hpp"

namespace platform {

namespace {

void relative(std::string& out, int count, char direction) {
    out += "\x1b[";
    if (count > 1) out += std::to_string(count);
    out += direction;
}

}  // namespace

// Every byte that reaches here is shown, so a control byte in a file name or a map
// description appears as its code page 437 glyph and never acts on the terminal.
void LineWriter::glyph(std::uint8_t ch, std::uint8_t) { out_ += cp437ToUtf8(ch); }

void LineWriter::bell() { out_ += '\a'; }

void LineWriter::moved(int fromCol, int fromRow, int toCol, int toRow, bool scrolled) {
    if (fromCol > Columns) {
        // The wrap after a glyph in column 80: the terminal may be wider than 80 columns
        // or wait to wrap, so the line is ended explicitly. LF scrolls at the bottom.
        out_ += "\r\n";
        return;
    }
    // Down by line feeds, which scroll the terminal at its bottom as the console does at
    // row 25 (a cursor movement would stop there).
    int down = toRow - fromRow;
    if (scrolled) ++down;
    if (down > 0) {
        out_.append(static_cast<std::size_t>(down), '\n');
        // A terminal with its output processing on (a program in the background leaves
        // the settings alone) returns to column 1 at a line feed: the column is set
        // again from there, which holds with the processing off too.
        if (fromCol != 1 || toCol != 1) out_ += '\r';
        if (toCol > 1) relative(out_, toCol - 1, 'C');
        return;
    }
    if (down < 0) relative(out_, -down, 'A');
    if (toCol == fromCol) return;
    if (toCol == 1) out_ += '\r';
    else if (toCol == fromCol - 1) out_ += '\b';
    else if (toCol > fromCol) relative(out_, toCol - fromCol, 'C');
    else relative(out_, fromCol - toCol, 'D');
}

void LineWriter::clearedToEndOfLine() { out_ += "\x1b[K"; }

bool LineWriter::drewOnlyOnItsRow(std::string_view bytes) {
    constexpr std::string_view EraseToEnd = "\x1b[K";
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (bytes.substr(i, EraseToEnd.size()) == EraseToEnd) {
            i += EraseToEnd.size();
        } else if (b == '\r' || b == '\b' || (b >= 0x20 && b != 0x7f)) {
            ++i;  // glyphs are never control bytes here (see glyph()); a wrap is "\r\n"
        } else {
            return false;
        }
    }
    return true;
}

// A clear screen clears what the user sees and starts again at the top left, where the
// console's cursor now is too.
void LineWriter::clearedScreen() { out_ += "\x1b[H\x1b[2J"; }

}  // namespace platform
