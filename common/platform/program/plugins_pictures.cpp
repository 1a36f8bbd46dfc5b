#include "platform/program/plugins.hpp"

#if !defined(_WIN32)
#include "platform/presentation/pictures/terminalgraphics.hpp"
#endif

namespace platform {

PresentationPlugins terminalPictures() {
#if defined(_WIN32)
    return {};  // the Windows console draws its own pictures
#else
    return {nullptr, makeTerminalGraphics};
#endif
}

}  // namespace platform
