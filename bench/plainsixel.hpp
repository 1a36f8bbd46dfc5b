// Plain sixel pictures of part of a mode 13h frame, as the floor of what a browse key's
// sixel picture could cost: each pixel of a rectangle, or each changed one, painted
// once in its own colour, one pass a colour and band, and no other saving.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace floor_sixel {

constexpr int Width = 320, Height = 200;
using Frame = std::vector<std::uint8_t>;  // Width x Height palette indices

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;  // frame pixels; right and bottom not included
    bool empty() const { return right <= left || bottom <= top; }
};

// The shortest plain sixel picture of `area` of the frame `now`, each frame pixel
// `scale` terminal pixels wide and high, in the VGA default palette, painting every
// pixel of the area or, given `was`, only those that differ from it (the others keep
// what the terminal shows): ESC P q (ESC P ;1q where pixels are left), the raster
// attributes ("1;1;width;height), one register definition (#n;2;r;g;b in percent) for
// each colour painted, then for each band of six pixel rows one pass for each colour
// the band paints (#n and its sixels from the area's left edge to the colour's last
// painted column there, a run of one character as !count where that is shorter),
// passes separated by $ and bands by -, and ESC \. Each pixel is painted once, in its
// own colour. The registers are numbered from 0 in the order of how many passes select
// them, so that the most used take the fewest digits.
std::string plainPicture(const Frame& now, const Frame* was, Rect area, int scale);

// The smallest rectangle of frame columns [from, to) holding the pixels that differ.
Rect changedIn(const Frame& now, const Frame& was, int from, int to);

// The shortest plain pictures of what changed from `was` to `now`: of the rectangle
// holding every changed pixel, or of the two on either side of the widest run of
// unchanged columns, each holding its own changes; each painting all its pixels or
// only the changed ones, whichever is shorter. Empty when nothing changed.
std::vector<std::string> changedAreaPictures(const Frame& now, const Frame& was, int scale);

}  // namespace floor_sixel
