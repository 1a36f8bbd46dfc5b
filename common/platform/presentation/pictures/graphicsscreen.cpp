#include "platform/presentation/pictures/graphicsscreen.hpp"

#include <algorithm>
#include <cstring>
#include <initializer_list>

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

// The widest run of unchanged columns in [from, to), where both ends are changed
// columns; {from, 0} when there is none.
struct ColumnGap {
    int start, length;
};

ColumnGap widestUnchangedGap(const std::array<bool, GraphicsImage::Width>& columnChanged, int from, int to) {
    ColumnGap widest{from, 0};
    for (int x = from; x < to;) {
        int end = x;
        while (!columnChanged[static_cast<std::size_t>(end)]) ++end;
        if (end - x > widest.length) widest = {x, end - x};
        x = end + 1;
    }
    return widest;
}

}  // namespace

GraphicsScreen::GraphicsScreen(ColourDepth depth, GraphicsProtocol protocol, KittyFrameEdits frameEdits)
    : protocol_(protocol), frameEdits_(frameEdits), cells_(depth), symbols_(std::make_unique<SymbolPicture>(depth)) {}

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
    // A picture is drawn from the top left of the cursor's cell, so a part can be
    // placed only where text rows and columns begin. Cells are a whole number of pixels
    // high and wide; what the window's size holds beyond them is a border (xterm counts
    // its 2 pixels on each side), less than a cell.
    if (g.rows <= 0 || g.pixelHeight < g.rows || g.cols <= 0 || g.pixelWidth < g.cols) return false;
    const int cellHeight = g.pixelHeight / g.rows, cellWidth = g.pixelWidth / g.cols;
    const int height = GraphicsImage::Height * scale;
    constexpr int W = GraphicsImage::Width;
    // The text rows of a part's columns whose pixels changed.
    auto textRowChanged = [&](int textRow, int left, int right) {
        const int top = textRow * cellHeight, end = std::min(top + cellHeight, height);
        for (int row = top / scale; row <= (end - 1) / scale; ++row) {
            const std::size_t at = static_cast<std::size_t>(row) * W + static_cast<std::size_t>(left);
            if (std::memcmp(shownPixels_.data() + at, image.pixels + at, static_cast<std::size_t>(right - left)) != 0)
                return true;
        }
        return false;
    };
    const int textRows = (height + cellHeight - 1) / cellHeight;
    // A picture of the frame columns `left` to `right` (not included), from the first
    // text row whose pixels changed there to the last: it starts at the text column
    // that holds `left`, or the nearest before it where a frame column begins.
    struct Part {
        int row = 0, column = 0;  // its cell, from 0
        SixelArea area;
        int cells() const { return (area.right - area.left) * (area.end - area.first); }
    };
    auto partOf = [&](int left, int right) {
        Part part;
        int first = 0, last = textRows - 1;
        while (!textRowChanged(first, left, right)) ++first;
        while (!textRowChanged(last, left, right)) --last;
        part.row = first;
        part.column = left * scale / cellWidth;
        while (part.column * cellWidth % scale != 0) --part.column;
        part.area = {part.column * cellWidth / scale, right, first * cellHeight, std::min((last + 1) * cellHeight, height)};
        return part;
    };
    // The picture paints the changed pixels; the rest of it leaves the shown picture
    // as it is.
    auto appendPart = [&](const Part& part, std::string& bytes) {
        bytes += "\x1b[";
        bytes += std::to_string(part.row + 1);
        if (part.column > 0) {
            bytes += ';';
            bytes += std::to_string(part.column + 1);
        }
        bytes += 'H';
        appendSixelChanges(image, shownPixels_.data(), scale, part.area, bytes);
    };

    std::array<bool, W> columnChanged{};
    for (int y = 0; y < GraphicsImage::Height; ++y) {
        const std::uint8_t* now = image.pixels + y * W;
        const std::uint8_t* was = shownPixels_.data() + y * W;
        for (int x = 0; x < W; ++x) columnChanged[static_cast<std::size_t>(x)] |= now[x] != was[x];
    }
    int left = 0, right = W;
    while (left < W && !columnChanged[static_cast<std::size_t>(left)]) ++left;
    if (left == W) return false;
    while (!columnChanged[static_cast<std::size_t>(right - 1)]) --right;
    // Changes on both sides of unchanged columns (the list and the map, say) may cost
    // less as two pictures, each of its own columns and rows, split at the widest gap;
    // the one picture is tried too unless it is much larger than the two together.
    const auto [gapStart, gapLength] = widestUnchangedGap(columnChanged, left, right);
    const Part whole = partOf(left, right);
    std::string best;
    if (gapLength > 0) {
        const Part first = partOf(left, gapStart), second = partOf(gapStart + gapLength, right);
        appendPart(first, best);
        appendPart(second, best);
        if ((first.cells() + second.cells()) * 10 > whole.cells() * 6) {
            std::string one;
            appendPart(whole, one);
            if (one.size() < best.size()) std::swap(best, one);
        }
    } else {
        appendPart(whole, best);
    }
    out += best;
    return true;
}

void GraphicsScreen::appendKittyChanges(const GraphicsImage& image, int scale, std::string& out) {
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
    bool patched = false;
    int patchedPixels = 0;
    const auto tryAreas = [&](std::initializer_list<PixelArea> areas) {
        std::string bytes;
        int pixels = 0;
        for (const PixelArea& piece : areas) {
            if (!appendKittyPatch(image, scale, KittyImageId, piece, bytes)) return;
            pixels += piece.width * piece.height;
        }
        if (!patched || bytes.size() < best.size()) {
            best = std::move(bytes);
            patchedPixels = pixels;
            patched = true;
        }
    };

    // Changes on both sides of unchanged columns (the list and the map, say) may be
    // shorter as two rectangles, split at the widest such gap; the one rectangle is
    // tried too unless it is much larger than the two together.
    const auto [gapStart, gapLength] = widestUnchangedGap(columnChanged, area.x, area.x + area.width);
    if (gapLength > 0) {
        const PixelArea first = changedArea(area.x, gapStart - 1);
        const PixelArea second = changedArea(gapStart + gapLength, area.x + area.width - 1);
        tryAreas({first, second});
        if ((first.width * first.height + second.width * second.height) * 10 > area.width * area.height * 6)
            tryAreas({area});
    } else {
        tryAreas({area});
    }
    // A change of most of the frame may be shorter sent whole: tried where the edits
    // come near what the last whole picture took.
    if (!patched || (patchedPixels * 2 > W * H && best.size() * 10 > wholeKittyBytes_ * 8)) {
        std::string whole = "\x1b[H";
        appendKittyImage(image, scale, KittyImageId, whole);
        wholeKittyBytes_ = whole.size();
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
            if (shownScale_ == scale && frameEdits_ == KittyFrameEdits::Supported) {
                appendKittyChanges(image, scale, out);
            } else {
                const std::size_t before = out.size();
                out += "\x1b[H";
                appendKittyImage(image, scale, KittyImageId, out);
                wholeKittyBytes_ = out.size() - before;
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
