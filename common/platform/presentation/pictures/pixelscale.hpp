// The whole-pixel scale of the pictures: every frame pixel becomes an exact square of
// scale x scale terminal pixels, and no picture is drawn bigger than a plausible screen.
#pragma once

#include <algorithm>

#include "platform/presentation/terminal/graphicsimage.hpp"
#include "platform/presentation/terminal/graphicsprobe.hpp"

namespace platform {

// The largest whole scale at which a frame fits a plausible screen; the encoders never
// draw bigger, whatever scale they are asked for, so a picture's memory stays bounded.
inline constexpr int MaxPixelScale =
    std::min(MaxScreenPixels / GraphicsImage::Width, MaxScreenPixels / GraphicsImage::Height);

// The largest whole scale at which a `width` x `height` picture fits `availableWidth`
// x `availableHeight` pixels, at least 1 (a picture bigger than the window is cut,
// never squeezed) and at most MaxPixelScale.
inline int wholeScaleToFit(int width, int height, int availableWidth, int availableHeight) {
    if (width <= 0 || height <= 0) return 1;
    return std::clamp(std::min(availableWidth / width, availableHeight / height), 1, MaxPixelScale);
}

}  // namespace platform
