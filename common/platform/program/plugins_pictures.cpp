#include "platform/presentation/pictures/terminalgraphics.hpp"
#include "platform/program/plugins.hpp"

namespace platform {

PresentationPlugins terminalPictures() { return {nullptr, makeTerminalGraphics}; }

}  // namespace platform
