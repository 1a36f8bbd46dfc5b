#include "platform/presentation/pictures/sixel.hpp"

#include <algorithm>
#include <array>

namespace platform {

namespace {

constexpr int BandHeight = 6;  // a sixel character holds six pixels stacked

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

// Sixel colours are percentages of full intensity.
int percent(std::uint8_t value) { return (value * 100 + 127) / 255; }

// `count` repetitions of one sixel character, run-length coded when that is shorter.
void appendRun(std::string& out, char sixel, int count) {
    if (count > 3) {
        out += '!';
        appendNumber(out, count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

}  // namespace

void appendSixel(const GraphicsImage& image, int scale, std::string& out) {
    scale = std::clamp(scale, 1, MaxPixelScale);
    appendSixelChanges(image, nullptr, scale, 0, GraphicsImage::Height * scale, out);
}

void appendSixelChanges(const GraphicsImage& image, const std::uint8_t* shown, int scale, int first, int end,
                        std::string& out) {
    constexpr int W = GraphicsImage::Width, H = GraphicsImage::Height;
    scale = std::clamp(scale, 1, MaxPixelScale);
    first = std::clamp(first, 0, H * scale);
    end = std::clamp(end, first, H * scale);
    const int height = end - first;
    // The frame row of each picture row: picture rows count from `first`.
    auto frameRow = [&](int y) { return (first + y) / scale; };

    // The six rows of each band, as bits per colour and frame column; only the
    // colours a band uses are touched and cleared again.
    static std::array<std::array<std::uint8_t, W>, 256> bits;
    std::array<bool, 256> used{};
    std::array<std::uint8_t, 256> bandColours;

    // Raster attributes: square pixels, the picture's size (so the terminal knows the
    // whole area even where a band ends early). P2 = 1: a pixel given no bit keeps
    // what the terminal shows, which a picture of changes relies on.
    out += "\x1bP0;1;0q\"1;1;";
    appendNumber(out, W * scale);
    out += ';';
    appendNumber(out, height);

    std::array<bool, 256> defined{};
    if (height > 0) {
        const int firstRow = frameRow(0), lastRow = frameRow(height - 1);
        for (int i = firstRow * W; i < (lastRow + 1) * W; ++i) {
            if (!shown || shown[i] != image.pixels[i]) defined[image.pixels[i]] = true;
        }
    }
    for (int c = 0; c < 256; ++c) {
        if (!defined[c]) continue;
        const Rgb rgb = (*image.palette)[c];
        out += '#';
        appendNumber(out, c);
        out += ";2;";
        appendNumber(out, percent(rgb.r));
        out += ';';
        appendNumber(out, percent(rgb.g));
        out += ';';
        appendNumber(out, percent(rgb.b));
    }

    for (int top = 0; top < height; top += BandHeight) {
        int colourCount = 0;
        const int rowsInBand = std::min(BandHeight, height - top);
        for (int i = 0; i < rowsInBand; ++i) {
            const std::uint8_t* row = image.pixels + frameRow(top + i) * W;
            const std::uint8_t* shownRow = shown ? shown + frameRow(top + i) * W : nullptr;
            const auto bit = static_cast<std::uint8_t>(1u << i);
            for (int x = 0; x < W; ++x) {
                const std::uint8_t c = row[x];
                if (shownRow && shownRow[x] == c) continue;  // the terminal shows it already
                if (!used[c]) {
                    used[c] = true;
                    bandColours[static_cast<std::size_t>(colourCount++)] = c;
                    bits[c].fill(0);
                }
                bits[c][static_cast<std::size_t>(x)] |= bit;
            }
        }
        std::sort(bandColours.begin(), bandColours.begin() + colourCount);
        for (int k = 0; k < colourCount; ++k) {
            const std::uint8_t c = bandColours[static_cast<std::size_t>(k)];
            used[c] = false;
            const auto& columns = bits[c];
            int last = W - 1;  // columns after the colour's last pixel are left out
            while (columns[static_cast<std::size_t>(last)] == 0) --last;
            if (k > 0) out += '$';  // back to the band's first column
            out += '#';
            appendNumber(out, c);
            int x = 0;
            while (x <= last) {
                const std::uint8_t value = columns[static_cast<std::size_t>(x)];
                int run = 1;
                while (x + run <= last && columns[static_cast<std::size_t>(x + run)] == value) ++run;
                appendRun(out, static_cast<char>('?' + value), run * scale);
                x += run;
            }
        }
        if (top + BandHeight < height) out += '-';
    }
    out += "\x1b\\";
}

}  // namespace platform
