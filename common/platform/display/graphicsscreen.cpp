#include "platform/display/graphicsscreen.hpp"

#include <algorithm>
#include <cstring>

#include "platform/display/pixelencoders.hpp"
#include "platform/display/symbolpicture.hpp"
#include "platform/display/terminalgraphics.hpp"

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
            out += "\x1b[?25l\x1b[H";
            appendSixel(image, scale, out);
            break;
        case GraphicsProtocol::Kitty:
            out += "\x1b[?25l\x1b[H";
            appendKittyImage(image, scale, KittyImageId, out);
            break;
    }
    remember(image, scale);
}

void GraphicsScreen::leave(std::string& out) {
    if (protocol_ == GraphicsProtocol::Kitty) appendKittyDelete(KittyImageId, out);
    invalidate();
}

void useTerminalGraphics() {
    setGraphicsPresenterMaker([](ColourDepth depth, GraphicsProtocol protocol) -> std::unique_ptr<GraphicsPresenter> {
        return std::make_unique<GraphicsScreen>(depth, protocol);
    });
}

}  // namespace platform
