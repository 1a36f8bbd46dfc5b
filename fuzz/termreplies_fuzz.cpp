// A terminal's answers to the graphics query, any bytes however read() splits them,
// and the picture size they lead to. The probe learns a pixel size that is either
// unknown or one a plausible screen has; the picture drawn for it, with any window
// size the terminal reports besides (65535 x 65535 pixels included), stays within the
// largest whole scale of a plausible screen for kitty and within the sixel limit for
// sixel; and the sixel encoder, handed any bigger scale, draws at the largest one.
// The first input byte chooses the split; the next eight give the window's cells and
// pixels as TIOCGWINSZ would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/presentation/pictures/graphicsscreen.hpp"
#include "platform/presentation/pictures/kitty.hpp"
#include "platform/presentation/pictures/sixel.hpp"
#include "platform/presentation/terminal/graphicsprobe.hpp"
#include "platform/presentation/terminal/keydecoder.hpp"

namespace {

int word(const std::uint8_t* p) { return p[0] | p[1] << 8; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 9), size - 9);
    const std::size_t split = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);

    platform::KeyDecoder decoder;
    platform::GraphicsProbe probe;
    std::vector<platform::DecodedKey> keys;
    for (const std::string_view piece : {bytes.substr(0, split), bytes.substr(split)}) {
        decoder.feed(piece, keys);
        for (const std::string& reply : decoder.takeReplies()) probe.reply(reply);
    }
    decoder.timeout(keys);
    for (const std::string& reply : decoder.takeReplies()) probe.reply(reply);

    const int probedWidth = probe.pixelWidth(), probedHeight = probe.pixelHeight();
    if ((probedWidth == 0) != (probedHeight == 0)) std::abort();
    if (probedWidth != 0 && !platform::plausibleScreenPixels(probedWidth, probedHeight)) std::abort();

    // The window as the ioctl reports it; the presentation falls back on the probe's
    // size where it gives none, as the terminal presentation does.
    platform::TerminalGeometry geometry{word(data + 1), word(data + 3), word(data + 5), word(data + 7)};
    if (!platform::plausibleScreenPixels(geometry.pixelWidth, geometry.pixelHeight)) {
        geometry.pixelWidth = probedWidth;
        geometry.pixelHeight = probedHeight;
    }
    static const platform::GraphicsScreen kitty(platform::ColourDepth::TrueColour, platform::GraphicsProtocol::Kitty);
    static const platform::GraphicsScreen sixel(platform::ColourDepth::TrueColour, platform::GraphicsProtocol::Sixel);
    for (const platform::GraphicsScreen* screen : {&kitty, &sixel}) {
        const platform::GraphicsProtocol protocol = screen->protocol();
        const int scale = screen->pixelScaleFor(geometry);
        if (scale < 1 || scale > platform::MaxPixelScale) std::abort();
        if (scale * platform::GraphicsImage::Width > platform::MaxScreenPixels) std::abort();
        if (protocol == platform::GraphicsProtocol::Sixel && scale > 1 &&
            scale * platform::GraphicsImage::Width > platform::GraphicsScreen::SixelLimit)
            std::abort();
    }
    // Whatever scale the encoders are handed, they draw no bigger than a plausible
    // screen (asked of one input in sixteen: a picture at the largest scale is slow).
    if (data[0] >= 0xF0) {
        static const std::vector<std::uint8_t> frame(
            static_cast<std::size_t>(platform::GraphicsImage::Width * platform::GraphicsImage::Height), 3);
        static const platform::GraphicsPalette palette{};
        const platform::GraphicsImage image{frame.data(), &palette, nullptr};
        std::string picture;
        platform::appendSixel(image, platform::MaxPixelScale + (data[0] & 0x0F) * 1000, picture);
        const std::string declared = "\"1;1;" + std::to_string(320 * platform::MaxPixelScale) + ";" +
                                     std::to_string(200 * platform::MaxPixelScale) + "#";
        if (!picture.starts_with("\x1bP0;1;0q" + declared)) std::abort();
    }
    return 0;
}
