// Mode 13h drawn in the terminal by pixels (kitty graphics, sixel) or block symbols:
// the graphics presenter that a program showing graphics plugs into the terminal
// presentation.
#pragma once

#include <memory>

#include "platform/presentation/terminal/graphicspresenter.hpp"

namespace platform {

std::unique_ptr<GraphicsPresenter> makeTerminalGraphics(ColourDepth depth, GraphicsProtocol protocol,
                                                        KittyFrameEdits frameEdits);

}  // namespace platform
