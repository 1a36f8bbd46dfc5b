// The part of the terminal presentation that draws mode 13h. It lives in a library of
// its own (it needs libchafa), which a program that shows graphics plugs in at start-up;
// without it mode 13h is not drawn (only such a program sets it).
#pragma once

#include <memory>
#include <string>

#include "platform/presentation/terminal/graphicsimage.hpp"
#include "platform/presentation/terminal/graphicsprobe.hpp"
#include "platform/presentation/terminal/palette.hpp"

namespace platform {

struct TerminalGeometry {
    int cols = 80;
    int rows = 25;
    int pixelWidth = 0;  // the text area in pixels; 0 unknown
    int pixelHeight = 0;
};

class GraphicsPresenter {
public:
    virtual ~GraphicsPresenter() = default;
    // The terminal's screen was cleared or is unknown: the next update draws it all.
    virtual void invalidate() = 0;
    // Appends what makes the terminal show `image`; nothing when it shows it already.
    virtual void update(const GraphicsImage& image, const TerminalGeometry& geometry, std::string& out) = 0;
    // Appends what removes the picture; the caller clears and redraws the screen.
    virtual void leave(std::string& out) = 0;
};

using GraphicsPresenterMaker = std::unique_ptr<GraphicsPresenter> (*)(ColourDepth depth, GraphicsProtocol protocol,
                                                                      KittyFrameEdits frameEdits);

// Plugs in the graphics presentation (in terminalscreen.cpp; a null maker unplugs it).
void setGraphicsPresenterMaker(GraphicsPresenterMaker maker);

}  // namespace platform
