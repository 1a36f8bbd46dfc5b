#include "platform/presentation/pictures/terminalgraphics.hpp"

#include "platform/presentation/pictures/graphicsscreen.hpp"

namespace platform {

std::unique_ptr<GraphicsPresenter> makeTerminalGraphics(ColourDepth depth, GraphicsProtocol protocol,
                                                        KittyFrameEdits frameEdits) {
    return std::make_unique<GraphicsScreen>(depth, protocol, frameEdits);
}

}  // namespace platform
