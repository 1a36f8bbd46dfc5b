#include "platform/presentation/pictures/graphicsscreen.hpp"

#include <algorithm>
#include <cstring>

#include "platform/presentation/pictures/kitty.hpp"
#include "platform/presentation/pictures/sixel.hpp"
#include "platform/presentation/pictures/symbolpicture.hpp"

namespace platform {

namespace {

bool sameText(const GraphicsText& a, const GraphicsText& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].drawn != b[i].drawn || (a[i].drawn && (a[i].ch != b[i].ch || a[i].colour != b[i].colour))) return false;
    }
    return true;
}

}  // namespace

GraphicsScreen::GraphicsScreen(ColourDepth depth, GraphicsProtocol protocol)
    : protocol_(protocol), cells_(depth), symbols_(std::make_unique<SymbolPicture>(depth)) {}

GraphicsScreen::~GraphicsScreen() = default;

int GraphicsScreen::pixelScaleFor(const TerminalGeometry& g) const {
    if (g.pixelWidth <= 0 || g.pixelHeight <= 0 || g.rows <= 0) return 1;
    int width = g.pixelWidth, height = g.pixelHeight;
    if (protocol_ == GraphicsProtocol::Sixel) {
        // A sixel picture leaves the cursor on the row below it: the last row stays free
        // so that reaching it never scrolls the screen.
        height -= g.pixelHeight / g.rows;
        width = std::min(width, SixelLimit);
        height = std::min(height, SixelLimit);
    }
    return wholeScaleToFit(GraphicsImage::Width, GraphicsImage::Height, width, height);
}

void GraphicsScreen::invalidate() {
    shownScale_ = 0;
    cells_.invalidate();
}

bool GraphicsScreen::unchanged(const GraphicsImage& image, int scale) const {
    if (shownScale_ != scale) return false;
    if (std::memcmp(shownPixels_.data(), image.pixels, shownPixels_.size()) != 0) return false;
    // The text layer shows only where pixels cannot be drawn.
    if (protocol_ != GraphicsProtocol::Symbols) return true;
    static const GraphicsText none{};
    return sameText(shownText_, image.text ? *image.text : none);
}

bool GraphicsScreen::appendChangedSixelRows(const GraphicsImage& image, int scale, const TerminalGeometry& g,
                                            std::string& out) const {
    // A picture is drawn from the top of the cursor's text row, so a part can be placed
    // only where text rows begin. Text rows are a whole number of pixels high; what
    // the window's size holds beyond them is a border (xterm counts its 2 pixels on
    // each side), less than a row.
    if (g.rows <= 0 || g.pixelHeight < g.rows) return false;
    const int cellHeight = g.pixelHeight / g.rows;
    const int height = GraphicsImage::Height * scale;
    constexpr int W = GraphicsImage::Width;
    auto frameRowChanged = [&](int row) {
        const std::size_t at = static_cast<std::size_t>(row) * W;
        return std::memcmp(shownPixels_.data() + at, image.pixels + at, W) != 0;
    };
    // Text rows whose pixels changed.
    auto textRowChanged = [&](int textRow) {
        const int top = textRow * cellHeight, end = std::min(top + cellHeight, height);
        for (int row = top / scale; row <= (end - 1) / scale; ++row) {
            if (frameRowChanged(row)) return true;
        }
        return false;
    };
    const int textRows = (height + cellHeight - 1) / cellHeight;
    int first = 0, last = textRows - 1;
    while (first < textRows && !textRowChanged(first)) ++first;
    if (first == textRows) return false;
    while (!textRowChanged(last)) --last;
    // One picture from the first changed text row to the last, painting only the
    // changed pixels: the rest of it leaves the shown picture as it is.
    out += "\x1b[";
    out += std::to_string(first + 1);
    out += 'H';
    appendSixelChanges(image, shownPixels_.data(), scale, first * cellHeight, std::min((last + 1) * cellHeight, height),
                       out);
    return true;
}

void GraphicsScreen::appendKittyChanges(const GraphicsImage& image, int scale, std::string& out) const {
    constexpr int W = GraphicsImage::Width, H = GraphicsImage::Height;
    std::array<bool, W> columnChanged{};
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* now = image.pixels + y * W;
        const std::uint8_t* was = shownPixels_.data() + y * W;
        for (int x = 0; x < W; ++x) columnChanged[static_cast<std::size_t>(x)] |= now[x] != was[x];
    }
    // The smallest rectangle holding every changed pixel of columns `from` to `to`
    // (there is one: the image differs from the shown one).
    auto changedArea = [&](int from, int to) {
        while (!columnChanged[static_cast<std::size_t>(from)]) ++from;
        while (!columnChanged[static_cast<std::size_t>(to)]) --to;
        auto rowChanged = [&](int y) {
            return std::memcmp(image.pixels + y * W + from, shownPixels_.data() + y * W + from,
                               static_cast<std::size_t>(to - from + 1)) != 0;
        };
        int top = 0, bottom = H - 1;
        while (!rowChanged(top)) ++top;
        while (!rowChanged(bottom)) --bottom;
        return PixelArea{from, top, to - from + 1, bottom - top + 1};
    };
    const PixelArea area = changedArea(0, W - 1);
    std::string best;
    const bool patched = appendKittyPatch(image, scale, KittyImageId, area, best);
    int patchedPixels = area.width * area.height;

    // Changes on both sides of unchanged columns (the list and the map, say) may be
    // shorter as two rectangles: split at the widest such gap.
    int gapStart = 0, gapLength = 0;
    for (int x = area.x; x < area.x + area.width;) {
        int end = x;
        while (!columnChanged[static_cast<std::size_t>(end)]) ++end;
        if (end - x > gapLength) gapStart = x, gapLength = end - x;
        x = end + 1;
    }
    if (patched && gapLength > 0) {
        const PixelArea first = changedArea(area.x, gapStart - 1);
        const PixelArea second = changedArea(gapStart + gapLength, area.x + area.width - 1);
        std::string split;
        if (appendKittyPatch(image, scale, KittyImageId, first, split) &&
            appendKittyPatch(image, scale, KittyImageId, second, split) && split.size() < best.size()) {
            std::swap(best, split);
            patchedPixels = first.width * first.height + second.width * second.height;
        }
    }
    // A change of most of the frame may be shorter sent whole.
    if (!patched || patchedPixels * 2 > W * H) {
        std::string whole = "\x1b[H";
        appendKittyImage(image, scale, KittyImageId, whole);
        if (!patched || whole.size() <= best.size()) std::swap(best, whole);
    }
    out += best;
}

void GraphicsScreen::remember(const GraphicsImage& image, int scale) {
    std::memcpy(shownPixels_.data(), image.pixels, shownPixels_.size());
    shownText_ = image.text ? *image.text : GraphicsText{};
    shownScale_ = scale;
}

void GraphicsScreen::update(const GraphicsImage& image, const TerminalGeometry& geometry, std::string& out) {
    const int scale = protocol_ == GraphicsProtocol::Symbols ? SymbolPicture::cellScaleFor(geometry.cols, geometry.rows)
                                                             : pixelScaleFor(geometry);
    if (unchanged(image, scale)) return;
    switch (protocol_) {
        case GraphicsProtocol::Symbols:
            symbols_->render(image, scale, grid_);
            cells_.update(grid_, out);
            break;
        case GraphicsProtocol::Sixel:
            out += "\x1b[?25l";
            if (shownScale_ != scale || !appendChangedSixelRows(image, scale, geometry, out)) {
                out += "\x1b[H";
                appendSixel(image, scale, out);
            }
            break;
        case GraphicsProtocol::Kitty:
            out += "\x1b[?25l";
            if (shownScale_ == scale) {
                appendKittyChanges(image, scale, out);
            } else {
                out += "\x1b[H";
                appendKittyImage(image, scale, KittyImageId, out);
            }
            break;
    }
    remember(image, scale);
}

void GraphicsScreen::leave(std::string& out) {
    if (protocol_ == GraphicsProtocol::Kitty) appendKittyDelete(KittyImageId, out);
    invalidate();
}

}  // namespace platform
