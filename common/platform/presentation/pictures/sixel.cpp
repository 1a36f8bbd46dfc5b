#include "platform/presentation/pictures/sixel.hpp"

#include <algorithm>
#include <array>

namespace platform {

namespace {

constexpr int W = GraphicsImage::Width, H = GraphicsImage::Height;
constexpr int BandHeight = 6;  // a sixel character holds six pixels stacked

// Which frame columns a band paints.
using Columns = std::array<bool, W>;

// The unchanged gaps (in frame columns) a picture of changes may paint again in the
// colours they have, tried for each band (with the commonest colour painted under the
// others): skipping a gap breaks the run of every colour on both sides of it, so
// between scattered changes painting through is often shorter. The last one paints
// from the band's first change to its last.
constexpr int GapsTried[] = {2, 6, 14, 30, W};

// What defining a colour register costs, about, weighed against a band's bytes when a
// band would be the first to use the colour.
constexpr std::size_t RegisterBytes = 16;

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

// The frame rows of one band, top to bottom (each frame row `scale` times).
struct Band {
    std::array<const std::uint8_t*, BandHeight> rows{};
    int rowCount = 0;
};

// Appends the band's pixels in the columns `paint` marks (all from `left` up to
// `right`), one pass per colour, and marks the colours in `colours`. With `underpaint`,
// the band's commonest colour is painted first over every one of those columns and the
// others over it (a later pass replaces what an earlier one set), so that its pass is
// a few long runs instead of many short ones.
void appendBand(const Band& band, const Columns& paint, int left, int right, int scale, bool underpaint,
                std::array<bool, 256>& colours, std::string& out) {
    // The six rows as bits per colour and frame column; only the colours the band uses
    // are touched and cleared again.
    static std::array<std::array<std::uint8_t, W>, 256> bits;
    std::array<bool, 256> used{};
    std::array<int, 256> pixels{};  // of each colour
    std::array<std::uint8_t, 256> bandColours;
    int colourCount = 0;
    for (int i = 0; i < band.rowCount; ++i) {
        const std::uint8_t* row = band.rows[static_cast<std::size_t>(i)];
        const auto bit = static_cast<std::uint8_t>(1u << i);
        for (int x = left; x < right; ++x) {
            if (!paint[static_cast<std::size_t>(x)]) continue;  // the terminal shows it already
            const std::uint8_t c = row[x];
            if (!used[c]) {
                used[c] = true;
                bandColours[static_cast<std::size_t>(colourCount++)] = c;
                bits[c].fill(0);
            }
            bits[c][static_cast<std::size_t>(x)] |= bit;
            ++pixels[c];
        }
    }
    std::sort(bandColours.begin(), bandColours.begin() + colourCount);
    if (underpaint && colourCount > 1) {
        int commonest = 0;
        for (int k = 1; k < colourCount; ++k) {
            if (pixels[bandColours[static_cast<std::size_t>(k)]] > pixels[bandColours[static_cast<std::size_t>(commonest)]])
                commonest = k;
        }
        std::rotate(bandColours.begin(), bandColours.begin() + commonest, bandColours.begin() + commonest + 1);
        const auto all = static_cast<std::uint8_t>((1u << band.rowCount) - 1);
        auto& under = bits[bandColours[0]];
        for (int x = left; x < right; ++x) {
            if (paint[static_cast<std::size_t>(x)]) under[static_cast<std::size_t>(x)] = all;
        }
    }
    for (int k = 0; k < colourCount; ++k) {
        const std::uint8_t c = bandColours[static_cast<std::size_t>(k)];
        colours[c] = true;
        const auto& columns = bits[c];
        int last = W - 1;  // columns after the colour's last pixel are left out
        while (columns[static_cast<std::size_t>(last)] == 0) --last;
        if (k > 0) out += '$';  // back to the band's first column
        out += '#';
        appendNumber(out, c);
        int x = left;
        while (x <= last) {
            const std::uint8_t value = columns[static_cast<std::size_t>(x)];
            int run = 1;
            while (x + run <= last && columns[static_cast<std::size_t>(x + run)] == value) ++run;
            appendRun(out, static_cast<char>('?' + value), run * scale);
            x += run;
        }
    }
}

// The columns of `changed` and the gaps between them of at most `gap` columns.
Columns withGapsFilled(const Columns& changed, int gap) {
    Columns paint = changed;
    int last = -1;  // the last changed column so far
    for (int x = 0; x < W; ++x) {
        if (!changed[static_cast<std::size_t>(x)]) continue;
        if (last >= 0 && x - last - 1 <= gap) std::fill(paint.begin() + last + 1, paint.begin() + x, true);
        last = x;
    }
    return paint;
}

// Appends the shortest of the band's pictures that paint its changed pixels, weighing
// the registers it would be the first to need.
void appendChangedBand(const Band& band, const std::uint8_t* const* shownRows, int left, int right, int scale,
                       std::array<bool, 256>& colours, std::string& out) {
    Columns changed{};
    bool any = false;
    for (int i = 0; i < band.rowCount; ++i) {
        const std::uint8_t* now = band.rows[static_cast<std::size_t>(i)];
        const std::uint8_t* was = shownRows[i];
        for (int x = left; x < right; ++x) {
            if (now[x] != was[x]) changed[static_cast<std::size_t>(x)] = any = true;
        }
    }
    if (!any) return;
    static std::string best, trial;
    std::array<bool, 256> bestColours{}, trialColours{};
    std::size_t bestCost = 0;
    auto tryColumns = [&](const Columns& paint, bool underpaint, bool first) {
        trial.clear();
        trialColours.fill(false);
        appendBand(band, paint, left, right, scale, underpaint, trialColours, trial);
        std::size_t cost = trial.size();
        for (int c = 0; c < 256; ++c) {
            if (trialColours[c] && !colours[c]) cost += RegisterBytes;
        }
        if (first || cost < bestCost) {
            std::swap(best, trial);
            bestColours = trialColours;
            bestCost = cost;
        }
    };
    tryColumns(changed, false, true);
    tryColumns(changed, true, false);
    for (const int gap : GapsTried) tryColumns(withGapsFilled(changed, gap), true, false);
    out += best;
    for (int c = 0; c < 256; ++c) colours[c] = colours[c] || bestColours[c];
}

}  // namespace

void appendSixel(const GraphicsImage& image, int scale, std::string& out) {
    scale = std::clamp(scale, 1, MaxPixelScale);
    appendSixelChanges(image, nullptr, scale, {0, W, 0, H * scale}, out);
}

void appendSixelChanges(const GraphicsImage& image, const std::uint8_t* shown, int scale, SixelArea area,
                        std::string& out) {
    scale = std::clamp(scale, 1, MaxPixelScale);
    const int left = std::clamp(area.left, 0, W), right = std::clamp(area.right, left, W);
    const int first = std::clamp(area.first, 0, H * scale), end = std::clamp(area.end, first, H * scale);
    const int height = end - first;

    // The bands first, since the registers they use are defined before them.
    static std::string bands;
    bands.clear();
    std::array<bool, 256> colours{};
    Columns every{};
    std::fill(every.begin() + left, every.begin() + right, true);
    for (int top = 0; top < height; top += BandHeight) {
        Band band;
        std::array<const std::uint8_t*, BandHeight> shownRows{};
        band.rowCount = std::min(BandHeight, height - top);
        for (int i = 0; i < band.rowCount; ++i) {
            // Picture rows count from `first`.
            const int frameRow = (first + top + i) / scale;
            band.rows[static_cast<std::size_t>(i)] = image.pixels + frameRow * W;
            if (shown) shownRows[static_cast<std::size_t>(i)] = shown + frameRow * W;
        }
        if (top > 0) bands += '-';
        if (shown) appendChangedBand(band, shownRows.data(), left, right, scale, colours, bands);
        else if (right > left) appendBand(band, every, left, right, scale, false, colours, bands);
    }

    // Raster attributes: square pixels, the picture's size (so the terminal knows the
    // whole area even where a band ends early). P2 = 1: a pixel given no bit keeps
    // what the terminal shows, which a picture of changes relies on.
    out += "\x1bP0;1;0q\"1;1;";
    appendNumber(out, (right - left) * scale);
    out += ';';
    appendNumber(out, height);
    for (int c = 0; c < 256; ++c) {
        if (!colours[c]) continue;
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
    out += bands;
    out += "\x1b\\";
}

}  // namespace platform
