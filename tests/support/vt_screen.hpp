// A small model of an xterm-style terminal for tests of what the terminal
// presentation writes: glyphs, the cursor movements, erasing and colour sequences the
// presentation uses (insert and delete line among them), with xterm's wrap and
// scroll rules. Anything else it is sent (another control byte or sequence) is
// recorded as a fault.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

struct Colour {
    enum Kind : std::uint8_t { Default, Ansi, Indexed, Rgb } kind = Default;
    int value = 0;  // ANSI 0..15, index 0..255, or 0xRRGGBB
    friend bool operator==(const Colour&, const Colour&) = default;
};

struct Cell {
    std::string glyph = " ";
    Colour fg, bg;
};

class Screen {
public:
    Screen(int width, int height, int col = 1, int row = 1)
        : width_(width), height_(height), col_(col), row_(row), cells_(static_cast<std::size_t>(width * height)) {}

    void feed(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B) {
                i = escape(bytes, i);
            } else if (b < 0x20 || b == 0x7F) {
                control(b);
                ++i;
            } else {
                std::size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
                if (i + len > bytes.size()) {
                    faults.push_back("cut UTF-8");
                    return;
                }
                put(std::string(bytes.substr(i, len)));
                i += len;
            }
        }
    }

    const Cell& at(int col, int row) const { return cells_[index(col, row)]; }
    std::string rowText(int row, int fromCol = 1, int toCol = 0) const {
        if (toCol == 0) toCol = width_;
        std::string text;
        for (int c = fromCol; c <= toCol; ++c) text += at(c, row).glyph;
        return text;
    }
    int col() const { return col_; }
    int row() const { return row_; }

    // A terminal whose output processing is on (ONLCR): a line feed returns to column 1.
    bool newlineReturns = false;
    bool cursorVisible = true;
    bool alternate = false;
    int bells = 0;
    int glyphsWritten = 0;
    std::vector<std::string> faults;

private:
    std::size_t index(int col, int row) const { return static_cast<std::size_t>((row - 1) * width_ + (col - 1)); }

    void put(std::string glyph) {
        if (pendingWrap_) {
            pendingWrap_ = false;
            col_ = 1;
            lineFeed();
        }
        Cell& cell = cells_[index(col_, row_)];
        cell.glyph = std::move(glyph);
        cell.fg = fg_;
        cell.bg = bg_;
        ++glyphsWritten;
        if (col_ < width_) ++col_;
        else pendingWrap_ = true;
    }

    void lineFeed() {
        if (row_ < height_) {
            ++row_;
            return;
        }
        for (int r = 1; r < height_; ++r)
            for (int c = 1; c <= width_; ++c) cells_[index(c, r)] = cells_[index(c, r + 1)];
        for (int c = 1; c <= width_; ++c) cells_[index(c, height_)] = Cell{" ", {}, bg_};
    }

    // Insert and delete line act from the cursor's row to the bottom of the screen,
    // open blank rows in the current background and leave the cursor in column 1.
    void insertLines(int count) {
        count = std::min(count, height_ - row_ + 1);
        for (int r = height_; r >= row_ + count; --r)
            for (int c = 1; c <= width_; ++c) cells_[index(c, r)] = cells_[index(c, r - count)];
        for (int r = row_; r < row_ + count; ++r)
            for (int c = 1; c <= width_; ++c) cells_[index(c, r)] = Cell{" ", {}, bg_};
        col_ = 1;
    }

    void deleteLines(int count) {
        count = std::min(count, height_ - row_ + 1);
        for (int r = row_; r <= height_ - count; ++r)
            for (int c = 1; c <= width_; ++c) cells_[index(c, r)] = cells_[index(c, r + count)];
        for (int r = height_ - count + 1; r <= height_; ++r)
            for (int c = 1; c <= width_; ++c) cells_[index(c, r)] = Cell{" ", {}, bg_};
        col_ = 1;
    }

    void control(unsigned char b) {
        switch (b) {
            case '\r': col_ = 1; pendingWrap_ = false; break;
            case '\n':
                lineFeed();
                pendingWrap_ = false;
                if (newlineReturns) col_ = 1;
                break;
            case '\b': if (col_ > 1) --col_; pendingWrap_ = false; break;
            case '\a': ++bells; break;
            default: faults.push_back("control byte " + std::to_string(b));
        }
    }

    std::vector<int> numbers(std::string_view params) const {
        std::vector<int> out;
        int value = -1;
        for (const char c : params) {
            if (c == ';') {
                out.push_back(value);
                value = -1;
            } else {
                value = (value < 0 ? 0 : value * 10) + (c - '0');
            }
        }
        out.push_back(value);
        return out;
    }

    std::size_t escape(std::string_view bytes, std::size_t i) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
            faults.push_back("escape not CSI");
            return i + 2;
        }
        std::size_t j = i + 2;
        bool privateMode = false;
        if (j < bytes.size() && bytes[j] == '?') {
            privateMode = true;
            ++j;
        }
        const std::size_t start = j;
        while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) ++j;
        if (j >= bytes.size()) {
            faults.push_back("cut sequence");
            return j;
        }
        const std::vector<int> n = numbers(bytes.substr(start, j - start));
        const auto arg = [&](std::size_t k, int fallback) { return k < n.size() && n[k] > 0 ? n[k] : fallback; };
        const char final = bytes[j];
        if (privateMode) {
            if (n[0] == 25 && (final == 'h' || final == 'l')) cursorVisible = final == 'h';
            else if (n[0] == 1049 && (final == 'h' || final == 'l')) alternate = final == 'h';
            else faults.push_back("private mode " + std::to_string(n[0]));
            return j + 1;
        }
        if (final != 'm' && final != 'K' && final != 'J' && final != 'X') pendingWrap_ = false;
        switch (final) {
            case 'A': row_ = std::max(1, row_ - arg(0, 1)); break;
            case 'B': row_ = std::min(height_, row_ + arg(0, 1)); break;
            case 'C': col_ = std::min(width_, col_ + arg(0, 1)); break;
            case 'D': col_ = std::max(1, col_ - arg(0, 1)); break;
            case 'H':
                row_ = std::min(height_, arg(0, 1));
                col_ = std::min(width_, arg(1, 1));
                break;
            case 'K':
                for (int c = col_; c <= width_; ++c) cells_[index(c, row_)] = Cell{" ", {}, bg_};
                break;
            case 'X':
                for (int c = col_; c <= std::min(width_, col_ + arg(0, 1) - 1); ++c) cells_[index(c, row_)] = Cell{" ", {}, bg_};
                break;
            case 'J':
                if (n[0] != 2) faults.push_back("erase display " + std::to_string(n[0]));
                for (Cell& cell : cells_) cell = Cell{" ", {}, bg_};
                break;
            case 'L': insertLines(arg(0, 1)); break;
            case 'M': deleteLines(arg(0, 1)); break;
            case 'm': sgr(n); break;
            default: faults.push_back(std::string("sequence ") + final);
        }
        return j + 1;
    }

    void sgr(const std::vector<int>& n) {
        for (std::size_t k = 0; k < n.size(); ++k) {
            const int p = n[k] < 0 ? 0 : n[k];
            if (p == 0) {
                fg_ = bg_ = {};
            } else if ((p == 38 || p == 48) && k + 1 < n.size()) {
                Colour c;
                if (n[k + 1] == 2 && k + 4 < n.size()) {
                    c = {Colour::Rgb, (n[k + 2] << 16) | (n[k + 3] << 8) | n[k + 4]};
                    k += 4;
                } else if (n[k + 1] == 5 && k + 2 < n.size()) {
                    c = {Colour::Indexed, n[k + 2]};
                    k += 2;
                } else {
                    faults.push_back("bad extended colour");
                }
                (p == 38 ? fg_ : bg_) = c;
            } else if (p >= 30 && p <= 37) {
                fg_ = {Colour::Ansi, p - 30};
            } else if (p >= 90 && p <= 97) {
                fg_ = {Colour::Ansi, p - 90 + 8};
            } else if (p >= 40 && p <= 47) {
                bg_ = {Colour::Ansi, p - 40};
            } else if (p >= 100 && p <= 107) {
                bg_ = {Colour::Ansi, p - 100 + 8};
            } else {
                faults.push_back("SGR " + std::to_string(p));
            }
        }
    }

    int width_, height_;
    int col_, row_;
    bool pendingWrap_ = false;
    Colour fg_, bg_;
    std::vector<Cell> cells_;
};

}  // namespace vt
