// The pixel-exact pictures: read back as a terminal reads them, every frame pixel is a
// scale x scale square in exactly its palette colour, nothing is painted twice or
// outside, and the picture has the frame's own size times the scale.
#include <gtest/gtest.h>

#include <zlib.h>

#include <limits>
#include <set>

#include "platform/presentation/pictures/kitty.hpp"
#include "platform/presentation/pictures/sixel.hpp"
#include "support/graphics_fixture.hpp"
#include "support/picture_decoders.hpp"

using platform::GraphicsImage;

namespace {

constexpr int W = GraphicsImage::Width, H = GraphicsImage::Height;

class SixelAtScale : public testing::TestWithParam<int> {};

TEST_P(SixelAtScale, EveryPixelInItsPaletteColour) {
    const int scale = GetParam();
    fixture::GraphicsScreen screen;
    std::string bytes;
    platform::appendSixel(screen.image(), scale, bytes);

    const pictures::Sixel sixel = pictures::readSixel(bytes);
    ASSERT_TRUE(sixel.faults.empty()) << sixel.faults.front();
    EXPECT_EQ(sixel.pixelAspect, 1);
    EXPECT_EQ(sixel.aspectDivisor, 1);
    ASSERT_EQ(sixel.width, W * scale);
    ASSERT_EQ(sixel.height, H * scale);
    EXPECT_EQ(sixel.paintedTwice, 0);
    EXPECT_EQ(sixel.outside, 0);
    int wrong = 0;
    for (int y = 0; y < sixel.height && wrong < 5; ++y) {
        for (int x = 0; x < sixel.width && wrong < 5; ++x) {
            const int expected = screen.image().at(x / scale, y / scale);
            if (sixel.at(x, y) != expected) {
                ADD_FAILURE() << "pixel " << x << "," << y << " in register " << sixel.at(x, y) << ", not " << expected;
                ++wrong;
            }
        }
    }
    // Each register holds its palette entry as the nearest percentages.
    ASSERT_EQ(sixel.registers.size(), 256u);
    for (const auto& [index, rgb] : sixel.registers) {
        const platform::Rgb c = screen.palette[static_cast<std::size_t>(index)];
        const int want[3] = {c.r, c.g, c.b};
        for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(rgb[k] * 255 - want[k] * 100), 128) << "register " << index;
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, SixelAtScale, testing::Values(1, 2, 3, 5));

TEST(Sixel, DefinesOnlyTheColoursInUse) {
    fixture::GraphicsScreen screen;
    screen.fill(0);
    for (int x = 0; x < W; ++x) screen.pixels[static_cast<std::size_t>(199 * W + x)] = 40;  // the last, partial band
    std::string bytes;
    platform::appendSixel(screen.image(), 1, bytes);
    const pictures::Sixel sixel = pictures::readSixel(bytes);
    ASSERT_TRUE(sixel.faults.empty()) << sixel.faults.front();
    EXPECT_EQ(sixel.registers.size(), 2u);
    EXPECT_EQ(sixel.at(5, 199), 40);
    EXPECT_EQ(sixel.at(5, 198), 0);
    // A single colour across a row is one run, not 320 characters.
    EXPECT_LT(bytes.size(), 1000u);
}

class KittyAtScale : public testing::TestWithParam<int> {};

TEST_P(KittyAtScale, RgbAtTheFramesSizeTimesTheScale) {
    const int scale = GetParam();
    fixture::GraphicsScreen screen;
    std::string bytes;
    platform::appendKittyImage(screen.image(), scale, 77, bytes);

    std::string rest;
    const auto commands = pictures::readKitty(bytes, &rest);
    EXPECT_EQ(rest, "");
    ASSERT_FALSE(commands.empty());
    const auto& first = commands.front().keys;
    EXPECT_EQ(first.at("a"), "T");
    const bool png = first.at("f") == "100";
    if (!png) {
        EXPECT_EQ(first.at("f"), "24");
        EXPECT_EQ(first.at("s"), std::to_string(W * scale));
        EXPECT_EQ(first.at("v"), std::to_string(H * scale));
    }
    EXPECT_EQ(first.at("i"), "77");
    EXPECT_EQ(first.at("C"), "1");  // the cursor stays
    EXPECT_EQ(first.at("q"), "2");  // no answers coming back as input
    std::string payload;
    for (std::size_t k = 0; k < commands.size(); ++k) {
        const bool last = k + 1 == commands.size();
        EXPECT_EQ(commands[k].keys.at("m"), last ? "0" : "1") << "chunk " << k;
        EXPECT_LE(commands[k].payload.size(), 4096u);
        if (!last) {
            EXPECT_EQ(commands[k].payload.size() % 4, 0u);
        }
        if (k > 0) {
            EXPECT_EQ(commands[k].keys.size(), 1u) << "later chunks carry only m";
        }
        payload += commands[k].payload;
    }
    std::vector<std::uint8_t> rgb = pictures::base64Decode(payload);
    if (png) {
        const pictures::Png picture = pictures::readPng(rgb);
        ASSERT_TRUE(picture.faults.empty()) << picture.faults.front();
        ASSERT_EQ(picture.width, static_cast<std::uint32_t>(W * scale));
        ASSERT_EQ(picture.height, static_cast<std::uint32_t>(H * scale));
        rgb.clear();
        for (const std::uint8_t index : picture.pixels) rgb.insert(rgb.end(), picture.palette[index].begin(), picture.palette[index].end());
    } else if (first.contains("o") && first.at("o") == "z") {
        std::vector<std::uint8_t> inflated(static_cast<std::size_t>(W * scale * H * scale * 3) + 1);
        uLongf size = static_cast<uLongf>(inflated.size());
        ASSERT_EQ(uncompress(inflated.data(), &size, rgb.data(), static_cast<uLong>(rgb.size())), Z_OK);
        inflated.resize(size);
        rgb = std::move(inflated);
    }
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(W * scale * H * scale * 3));
    int wrong = 0;
    for (int y = 0; y < H * scale && wrong < 5; ++y) {
        for (int x = 0; x < W * scale && wrong < 5; ++x) {
            const platform::Rgb c = screen.palette[screen.image().at(x / scale, y / scale)];
            const std::size_t at = static_cast<std::size_t>((y * W * scale + x) * 3);
            if (rgb[at] != c.r || rgb[at + 1] != c.g || rgb[at + 2] != c.b) {
                ADD_FAILURE() << "pixel " << x << "," << y;
                ++wrong;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, KittyAtScale, testing::Values(1, 2, 3));

// A scale beyond what a plausible screen holds (from a terminal that reports a window
// of 65535 pixels) is drawn at the largest plausible one, not at gigabytes.
TEST(PixelEncoders, NeverDrawBeyondAPlausibleScreen) {
    fixture::GraphicsScreen screen;
    for (const int scale : {platform::MaxPixelScale + 1, 204, std::numeric_limits<int>::max()}) {
        std::string kitty;
        platform::appendKittyImage(screen.image(), scale, 77, kitty);
        const auto size = pictures::kittyPictureSize(pictures::readKitty(kitty).front());
        EXPECT_EQ(size.first, 8000u) << scale;
        EXPECT_EQ(size.second, 5000u) << scale;
        std::string sixel;
        platform::appendSixel(screen.image(), scale, sixel);
        EXPECT_TRUE(sixel.starts_with("\x1bP0;1;0q\"1;1;8000;5000#")) << scale;
    }
}

TEST(Kitty, DeleteFreesTheImage) {
    std::string bytes;
    platform::appendKittyDelete(77, bytes);
    const auto commands = pictures::readKitty(bytes);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].keys.at("a"), "d");
    EXPECT_EQ(commands[0].keys.at("d"), "I");  // upper case: the data goes too
    EXPECT_EQ(commands[0].keys.at("i"), "77");
}

TEST(WholeScale, LargestThatFits) {
    struct Case {
        int availableWidth, availableHeight, scale;
    } cases[] = {
        {320, 200, 1}, {639, 400, 1}, {640, 400, 2}, {1920, 1000, 5}, {1920, 399, 1}, {100, 100, 1}, {0, 0, 1},
        {8192, 8192, 25}, {65535, 65535, 25},  // a plausible screen's largest scale at most
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::wholeScaleToFit(320, 200, c.availableWidth, c.availableHeight), c.scale)
            << c.availableWidth << "x" << c.availableHeight;
}

}  // namespace
