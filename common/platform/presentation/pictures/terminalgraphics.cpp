#include "platform/presentation/pictures/terminalgraphics.hpp"

#include <memory>

#include "platform/presentation/pictures/graphicsscreen.hpp"

namespace platform {

void useTerminalGraphics() {
    setGraphicsPresenterMaker([](ColourDepth depth, GraphicsProtocol protocol) -> std::unique_ptr<GraphicsPresenter> {
        return std::make_unique<GraphicsScreen>(depth, protocol);
    });
}

}  // namespace platform
