// Headless PNG snapshots, read back with libpng: the frame's indices in the palette.
#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "platform/pc/vga.hpp"
#include "platform/presentation/headless/pngwrite.hpp"

namespace {

TEST(PngSnapshot, LibpngReadsBackEveryPixelInItsPaletteColour) {
    platform::Frame frame{};
    for (int y = 0; y < platform::FrameHeight; ++y)
        for (int x = 0; x < platform::FrameWidth; ++x)
            frame[static_cast<std::size_t>(320 * y + x)] = static_cast<std::uint8_t>((x * 7 + y * 13) ^ (y << 2));
    const std::string png = platform::pngOfFrame(frame, platform::VgaDefaultPalette);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 200u);
    EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);  // paletted, not expanded
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const platform::Rgb want = platform::VgaDefaultPalette[frame[i]];
        const platform::Rgb got{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        ASSERT_EQ(got, want) << "pixel " << i % 320 << ", " << i / 320;
    }
}

}  // namespace
