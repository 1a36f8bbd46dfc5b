/*
 * Turns part of a palette-indexed frame into sixel text and finds the cheapest way to redraw what
 * changed between two frames. changedAreaPictures gets the changed rectangle from changedIn, tries
 * it whole and split at a gap, has plainPicture encode each choice with and without the unchanged
 * pixels, and keeps the fewest bytes. plainPicture gathers every band before writing, because the
 * register numbers depend on pass counts over the whole picture. Both frames are indexed without a
 * size check, so they must hold Width x Height bytes.
 */
#include "plainsixel.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "platform/pc/vga.hpp"

namespace floor_sixel {

namespace {

constexpr int BandHeight = 6;

// A band's passes: for each colour, its sixel character in each of the area's columns.
using Passes = std::map<int, std::vector<std::uint8_t>>;

// Sixel colours are percentages of full intensity, rounded as the program rounds them.
int percent(std::uint8_t value) { return (value * 100 + 127) / 255; }

// The repeat form must be strictly shorter: three of a character stay as they are, since !3~ is
// also three bytes, while four become !4~.
void appendSixels(std::string& out, char sixel, int count) {
    const std::string coded = '!' + std::to_string(count) + sixel;
    if (coded.size() < static_cast<std::size_t>(count))
        out += coded;
    else
        out.append(static_cast<std::size_t>(count), sixel);
}

}  // namespace

std::string plainPicture(const Frame& now, const Frame* was, Rect area, int scale) {
    const int columns = area.right - area.left;
    const int height = (area.bottom - area.top) * scale;
    std::vector<Passes> bands;
    std::map<int, int> passesOf;  // colour: the passes selecting it
    for (int top = 0; top < height; top += BandHeight) {
        Passes& passes = bands.emplace_back();
        for (int i = 0; i < BandHeight && top + i < height; ++i) {
            // Bands count scaled rows, so a frame row can straddle two of them: at scale 4, the
            // first band holds frame row 0 four times and row 1 twice.
            const std::size_t row = static_cast<std::size_t>((area.top + (top + i) / scale) * Width);
            for (int x = area.left; x < area.right; ++x) {
                const std::uint8_t colour = now[row + static_cast<std::size_t>(x)];
                if (was && (*was)[row + static_cast<std::size_t>(x)] == colour) continue;
                // The entry is made only once a pixel is to be painted, so each pass has at least
                // one non-zero column. The trimming of trailing zeros below needs that to stop.
                auto& sixels = passes[colour];
                sixels.resize(static_cast<std::size_t>(columns));
                sixels[static_cast<std::size_t>(x - area.left)] |= static_cast<std::uint8_t>(1u << i);
            }
        }
        for (const auto& [colour, sixels] : passes) ++passesOf[colour];
    }
    std::vector<std::pair<int, int>> byUse(passesOf.begin(), passesOf.end());
    // Colours with equal counts stay in ascending order, as the map gave them, so the same input
    // gives the same bytes.
    std::stable_sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::array<int, 256> reg{};
    for (std::size_t k = 0; k < byUse.size(); ++k) reg[static_cast<std::size_t>(byUse[k].first)] = static_cast<int>(k);

    std::string out = was ? "\x1bP;1q" : "\x1bPq";
    out += "\"1;1;" + std::to_string(columns * scale) + ';' + std::to_string(height);
    for (const auto& [colour, uses] : byUse) {
        const platform::Rgb rgb = platform::VgaDefaultPalette[static_cast<std::size_t>(colour)];
        out += '#' + std::to_string(reg[static_cast<std::size_t>(colour)]) + ";2;" + std::to_string(percent(rgb.r)) +
               ';' + std::to_string(percent(rgb.g)) + ';' + std::to_string(percent(rgb.b));
    }
    for (std::size_t b = 0; b < bands.size(); ++b) {
        // Written even when the band has no passes, as later bands would otherwise move up six
        // rows.
        if (b > 0) out += '-';
        bool first = true;
        for (const auto& [colour, sixels] : bands[b]) {
            if (!first) out += '$';
            first = false;
            out += '#' + std::to_string(reg[static_cast<std::size_t>(colour)]);
            std::size_t last = sixels.size();
            while (sixels[last - 1] == 0) --last;  // nothing after the colour's last column
            for (std::size_t x = 0; x < last;) {
                std::size_t run = 1;
                while (x + run < last && sixels[x + run] == sixels[x]) ++run;
                // Only the width is scaled here, as the bits already hold scaled rows. Bits 0 and
                // 2 make 5, which is sent as D.
                appendSixels(out, static_cast<char>('?' + sixels[x]), static_cast<int>(run) * scale);
                x += run;
            }
        }
    }
    out += "\x1b\\";
    return out;
}

Rect changedIn(const Frame& now, const Frame& was, int from, int to) {
    // Starts inside out, so that with no difference found the result is empty().
    Rect r{to, Height, from, 0};
    for (int y = 0; y < Height; ++y) {
        for (int x = from; x < to; ++x) {
            if (now[static_cast<std::size_t>(y * Width + x)] == was[static_cast<std::size_t>(y * Width + x)]) continue;
            r.left = std::min(r.left, x);
            r.right = std::max(r.right, x + 1);
            r.top = std::min(r.top, y);
            r.bottom = std::max(r.bottom, y + 1);
        }
    }
    return r;
}

std::vector<std::string> changedAreaPictures(const Frame& now, const Frame& was, int scale) {
    const Rect whole = changedIn(now, was, 0, Width);
    if (whole.empty()) return {};
    std::array<bool, Width> columnChanged{};
    for (int y = 0; y < Height; ++y) {
        for (int x = whole.left; x < whole.right; ++x)
            columnChanged[static_cast<std::size_t>(x)] |=
                now[static_cast<std::size_t>(y * Width + x)] != was[static_cast<std::size_t>(y * Width + x)];
    }
    int gapStart = 0, gapLength = 0;  // the widest run of unchanged columns
    for (int x = whole.left; x < whole.right;) {
        // The rectangle's first and last columns both changed, so this scan stops inside it and a
        // gap has changes on both sides. Changed columns 10, 11 and 40 give gapStart 12 and
        // gapLength 28.
        int end = x;
        while (!columnChanged[static_cast<std::size_t>(end)]) ++end;
        if (end - x > gapLength) gapStart = x, gapLength = end - x;
        x = end + 1;
    }
    const Rect left = changedIn(now, was, whole.left, gapStart);
    const Rect right = changedIn(now, was, gapStart + gapLength, whole.right);
    std::vector<std::string> best;
    std::size_t bestBytes = 0;
    for (const Frame* under : {static_cast<const Frame*>(nullptr), &was}) {
        std::vector<std::vector<std::string>> ways{{plainPicture(now, under, whole, scale)}};
        if (gapLength > 0) ways.push_back({plainPicture(now, under, left, scale), plainPicture(now, under, right, scale)});
        for (auto& pictures : ways) {
            std::size_t bytes = 0;
            for (const std::string& picture : pictures) bytes += picture.size();
            // On a tie the earlier choice stays: all pixels before changed ones only, and one
            // picture before two.
            if (best.empty() || bytes < bestBytes) best = std::move(pictures), bestBytes = bytes;
        }
    }
    return best;
}

}  // namespace floor_sixel
