// Mode 13h on a terminal: the picture drawn at the top left by the chosen protocol,
// sent again only when it changed, and removed without a trace when the program goes
// back to text.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/presentation/pictures/cellwriter.hpp"
#include "platform/presentation/terminal/graphicspresenter.hpp"

namespace platform {

class SymbolPicture;

class GraphicsScreen final : public GraphicsPresenter {
public:
    // The kitty image id the picture always uses (each new picture replaces the last).
    static constexpr std::uint32_t KittyImageId = 1313;
    // xterm's default limit for a sixel picture; a bigger one would be cut.
    static constexpr int SixelLimit = 1000;

    // Without frame edits a changed kitty picture is sent whole.
    GraphicsScreen(ColourDepth depth, GraphicsProtocol protocol,
                   KittyFrameEdits frameEdits = KittyFrameEdits::Unsupported);
    ~GraphicsScreen() override;

    GraphicsProtocol protocol() const { return protocol_; }

    // The whole scale at which the pixel protocols draw in `geometry`.
    int pixelScaleFor(const TerminalGeometry& geometry) const;

    // The terminal's screen was cleared or is unknown: the next update draws it all.
    void invalidate() override;
    // Appends what makes the terminal show `image`; nothing when it shows it already.
    void update(const GraphicsImage& image, const TerminalGeometry& geometry, std::string& out) override;
    // Appends what removes the picture; the caller clears and redraws the screen.
    void leave(std::string& out) override;

private:
    bool unchanged(const GraphicsImage& image, int scale) const;
    void remember(const GraphicsImage& image, int scale);
    // Appends a sixel picture of just the pixels that differ from the shown picture
    // (at `scale`, as shown), placed over them; false when the text rows' height is
    // unknown, and then nothing is appended.
    bool appendChangedSixelRows(const GraphicsImage& image, int scale, const TerminalGeometry& geometry,
                                std::string& out) const;

    // Appends kitty edits of the shown image (at `scale`, as shown) replacing the
    // rectangle of the pixels that differ, or the whole image where that is shorter.
    void appendKittyChanges(const GraphicsImage& image, int scale, std::string& out);

    GraphicsProtocol protocol_;
    KittyFrameEdits frameEdits_;
    CellWriter cells_;
    std::unique_ptr<SymbolPicture> symbols_;
    CellGrid grid_;
    std::array<std::uint8_t, GraphicsImage::Width * GraphicsImage::Height> shownPixels_{};
    GraphicsText shownText_{};
    int shownScale_ = 0;  // 0: nothing shown
    std::size_t wholeKittyBytes_ = 0;  // what the last whole kitty picture took
};

}  // namespace platform
