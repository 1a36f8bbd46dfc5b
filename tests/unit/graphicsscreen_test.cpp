// Mode 13h on the terminal: a picture is sent when it changed and only then, at the
// whole scale the window holds, and leaving removes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/presentation/pictures/graphicsscreen.hpp"
#include "support/graphics_fixture.hpp"
#include "support/picture_decoders.hpp"

using platform::ColourDepth;
using platform::GraphicsProtocol;
using platform::GraphicsScreen;
using platform::KittyFrameEdits;
using platform::TerminalGeometry;

namespace {

TEST(GraphicsScreen, SendsAPictureOnlyWhenItChanged) {
    for (const GraphicsProtocol protocol : {GraphicsProtocol::Symbols, GraphicsProtocol::Sixel, GraphicsProtocol::Kitty}) {
        GraphicsScreen graphics(ColourDepth::TrueColour, protocol);
        fixture::GraphicsScreen screen;
        const TerminalGeometry window{80, 25, 800, 500};
        std::string out;
        graphics.update(screen.image(), window, out);
        EXPECT_FALSE(out.empty());
        out.clear();
        graphics.update(screen.image(), window, out);
        EXPECT_EQ(out, "") << "unchanged";

        // The top left pixel of an 8 x 8 cell: the half blocks drawn without libchafa
        // show it too.
        screen.pixels[40 * 320 + 184] ^= 1;
        graphics.update(screen.image(), window, out);
        EXPECT_FALSE(out.empty()) << "one pixel changed";

        out.clear();
        screen.write(3, 3, "A", 15);
        graphics.update(screen.image(), window, out);
        // Pixel pictures hold the text in their pixels; only the symbols show it apart.
        EXPECT_EQ(out.empty(), protocol != GraphicsProtocol::Symbols);

        out.clear();
        graphics.invalidate();
        graphics.update(screen.image(), window, out);
        EXPECT_FALSE(out.empty()) << "after the screen was cleared";
    }
}

// The terminal's pixels as the sixel pictures in `out` leave them: each picture drawn
// from the top left of the cell its cursor position names, within the picture's
// `width` pixels.
void paintSixels(std::string_view out, int cellWidth, int cellHeight, int width, std::vector<int>& canvas) {
    for (std::size_t at = out.find("\x1bP"); at != std::string_view::npos; at = out.find("\x1bP", at + 1)) {
        const std::size_t cursor = out.rfind("\x1b[", at);
        ASSERT_NE(cursor, std::string_view::npos) << "a picture with no cursor position";
        std::size_t i = cursor + 2;
        const int row = std::max(pictures::number(out, i), 1);
        int col = 1;
        if (out[i] == ';') {
            ++i;
            col = pictures::number(out, i);
        }
        ASSERT_EQ(out[i], 'H');
        const pictures::Sixel sixel = pictures::readSixel(out.substr(at));
        ASSERT_TRUE(sixel.faults.empty()) << sixel.faults.front();
        const int left = (col - 1) * cellWidth, top = (row - 1) * cellHeight;
        ASSERT_LE(left + sixel.width, width);
        EXPECT_EQ(sixel.outside, 0);
        ASSERT_LE(top + sixel.height, static_cast<int>(canvas.size()) / width);
        for (int y = 0; y < sixel.height; ++y) {
            for (int x = 0; x < sixel.width; ++x) {
                if (sixel.at(x, y) >= 0) canvas[static_cast<std::size_t>((top + y) * width + left + x)] = sixel.at(x, y);
            }
        }
    }
}

TEST(GraphicsScreen, SixelSendsOnlyThePixelsThatChanged) {
    constexpr int W = platform::GraphicsImage::Width, H = platform::GraphicsImage::Height;
    struct Change {
        const char* what;
        int firstRow, rows;  // frame rows given new colours
    } changes[] = {
        {"one row in the middle", 97, 1},
        {"the first row", 0, 1},
        {"the last row, in a text row the picture ends in", H - 1, 1},
        {"rows across text rows", 30, 25},
        {"two rows far apart", 10, 1},
        {"two spots far apart, left and right", 0, 0},
        {"every row", 0, H},
    };
    struct Window {
        TerminalGeometry geometry;
        int scale;
    } windows[] = {
        {{80, 25, 960, 600}, 2},  // text rows of 12 frame rows
        {{80, 31, 960, 620}, 3},  // text rows of 6 2/3 frame rows
        {{80, 26, 804, 524}, 2},  // xterm's: text rows of 20 pixels and a border of 4
        {{100, 31, 1100, 620}, 3},  // cells of 11 pixels: a frame column begins every third
    };
    for (const Window& window : windows) {
        const int cellHeight = window.geometry.pixelHeight / window.geometry.rows;
        const int cellWidth = window.geometry.pixelWidth / window.geometry.cols;
        const int width = W * window.scale, height = H * window.scale;
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.what) + " at scale " + std::to_string(window.scale));
            GraphicsScreen graphics(ColourDepth::TrueColour, GraphicsProtocol::Sixel);
            fixture::GraphicsScreen screen;
            std::string whole;
            graphics.update(screen.image(), window.geometry, whole);
            std::vector<int> canvas(static_cast<std::size_t>(width * (window.geometry.pixelHeight)), -1);
            paintSixels(whole, cellWidth, cellHeight, width, canvas);

            for (int y = change.firstRow; y < change.firstRow + change.rows; ++y)
                for (int x = 0; x < W; x += 7) screen.pixels[static_cast<std::size_t>(y * W + x)] ^= 0x55;
            if (change.firstRow == 10 || change.rows == 0) screen.pixels[150 * W + 300] ^= 0x55;
            if (change.rows == 0) screen.pixels[40 * W + 5] ^= 0x55;
            std::string part;
            graphics.update(screen.image(), window.geometry, part);
            EXPECT_LT(part.size() * 2, whole.size());
            paintSixels(part, cellWidth, cellHeight, width, canvas);
            int wrong = 0;
            for (int y = 0; y < height && wrong < 5; ++y) {
                for (int x = 0; x < width && wrong < 5; ++x) {
                    const int expected = screen.image().at(x / window.scale, y / window.scale);
                    const int shown = canvas[static_cast<std::size_t>(y * width + x)];
                    if (shown != expected) {
                        ADD_FAILURE() << "pixel " << x << "," << y << " in register " << shown << ", not " << expected;
                        ++wrong;
                    }
                }
            }
        }
    }
}

TEST(GraphicsScreen, SixelSendsTheWholePictureWhenRowsAreUnknownOrTheScreenWasCleared) {
    struct Case {
        const char* what;
        TerminalGeometry geometry;
        bool invalidate;
    } cases[] = {
        {"pixel size unknown", {80, 25, 0, 0}, false},
        {"after the screen was cleared", {80, 25, 960, 600}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphicsScreen graphics(ColourDepth::TrueColour, GraphicsProtocol::Sixel);
        fixture::GraphicsScreen screen;
        std::string out;
        graphics.update(screen.image(), c.geometry, out);
        screen.pixels[97 * 320 + 5] ^= 1;
        if (c.invalidate) graphics.invalidate();
        out.clear();
        graphics.update(screen.image(), c.geometry, out);
        EXPECT_EQ(out.find("\x1bP"), out.rfind("\x1bP")) << "one picture";
        EXPECT_NE(out.find("\x1b[H\x1bP"), std::string::npos) << "at the top left";
        const pictures::Sixel sixel = pictures::readSixel(out);
        ASSERT_TRUE(sixel.faults.empty()) << sixel.faults.front();
        EXPECT_EQ(sixel.height, 200 * graphics.pixelScaleFor(c.geometry));
    }
}

TEST(GraphicsScreen, PixelScaleFitsTheWindow) {
    struct Case {
        GraphicsProtocol protocol;
        TerminalGeometry window;
        int scale;
    } cases[] = {
        {GraphicsProtocol::Kitty, {80, 25, 960, 600}, 3},
        {GraphicsProtocol::Sixel, {80, 25, 960, 600}, 2},   // the last row stays free
        {GraphicsProtocol::Sixel, {80, 26, 960, 624}, 3},
        {GraphicsProtocol::Sixel, {200, 60, 2000, 1200}, 3},  // at most 1000 x 1000
        {GraphicsProtocol::Kitty, {200, 60, 2000, 1200}, 6},
        {GraphicsProtocol::Kitty, {80, 25, 0, 0}, 1},       // pixel size unknown
        {GraphicsProtocol::Kitty, {80, 25, 8192, 8192}, 25},    // the largest plausible screen
        {GraphicsProtocol::Kitty, {80, 25, 65535, 65535}, 25},  // never beyond it
        {GraphicsProtocol::Sixel, {80, 25, 65535, 65535}, 3},
    };
    for (const Case& c : cases) {
        GraphicsScreen graphics(ColourDepth::TrueColour, c.protocol);
        EXPECT_EQ(graphics.pixelScaleFor(c.window), c.scale) << c.window.pixelWidth << "x" << c.window.pixelHeight;
    }
}

// The kitty image as the commands in `out` leave it, in RGB: a transmission (PNG, in
// chunks) replaces it, an edit of its frame replaces the pixels of its rectangle. An
// edit is one command, as kitty places an edit sent in chunks wrongly.
void paintKitty(std::string_view out, std::vector<std::array<std::uint8_t, 3>>& canvas, int& width) {
    const auto commands = pictures::readKitty(out);
    for (std::size_t k = 0; k < commands.size(); ++k) {
        const auto& keys = commands[k].keys;
        if (keys.at("a") == "d") continue;
        ASSERT_EQ(keys.at("f"), "100");
        std::string payload = commands[k].payload;
        if (keys.at("a") == "f") {
            ASSERT_EQ(keys.at("m"), "0") << "an edit in chunks";
        }
        while (commands[k].keys.at("m") == "1") payload += commands[++k].payload;
        const pictures::Png png = pictures::readPng(pictures::base64Decode(payload));
        ASSERT_TRUE(png.faults.empty()) << png.faults.front();
        int x0 = 0, y0 = 0;
        if (keys.at("a") == "T") {
            width = static_cast<int>(png.width);
            canvas.assign(png.width * png.height, {0, 0, 0});
        } else {
            ASSERT_EQ(keys.at("a"), "f");
            EXPECT_EQ(keys.at("r"), "1");  // the image's one frame, edited
            EXPECT_EQ(keys.at("X"), "1");  // its pixels replaced, not blended
            x0 = std::stoi(keys.at("x"));
            y0 = std::stoi(keys.at("y"));
        }
        const int height = static_cast<int>(canvas.size()) / width;
        ASSERT_LE(x0 + static_cast<int>(png.width), width);
        ASSERT_LE(y0 + static_cast<int>(png.height), height);
        for (std::uint32_t y = 0; y < png.height; ++y) {
            for (std::uint32_t x = 0; x < png.width; ++x)
                canvas[static_cast<std::size_t>((y0 + static_cast<int>(y)) * width + x0 + static_cast<int>(x))] =
                    png.palette[png.at(static_cast<int>(x), static_cast<int>(y))];
        }
    }
}

TEST(GraphicsScreen, KittySendsTheChangedAreaWhereThatIsShorter) {
    constexpr int W = platform::GraphicsImage::Width, H = platform::GraphicsImage::Height;
    struct Change {
        const char* what;
        int left, top, width, height;    // a rectangle given new colours
        int left2 = 0, top2 = 0, width2 = 0, height2 = 0;  // and a second one
        bool small = false;              // sent in well under half the whole picture's bytes
    } changes[] = {
        {"one pixel", 100, 97, 1, 1, 0, 0, 0, 0, true},
        {"the corners", 0, 0, 1, 1, W - 1, H - 1, 1, 1, true},
        {"a name and the map beside it", 8, 20, 90, 8, 200, 40, 110, 120},
        {"the bottom rows", 0, H - 30, W, 30},
        {"every pixel", 0, 0, W, H},
    };
    for (const int scale : {1, 2, 3}) {
        const TerminalGeometry window{80, 25, W * scale, H * scale};
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.what) + " at scale " + std::to_string(scale));
            GraphicsScreen graphics(ColourDepth::TrueColour, GraphicsProtocol::Kitty, KittyFrameEdits::Supported);
            fixture::GraphicsScreen screen;
            std::string whole;
            graphics.update(screen.image(), window, whole);
            std::vector<std::array<std::uint8_t, 3>> canvas;
            int width = 0;
            paintKitty(whole, canvas, width);
            ASSERT_EQ(width, W * scale);

            auto recolour = [&](int left, int top, int w, int h) {
                for (int y = top; y < top + h; ++y)
                    for (int x = left; x < left + w; x += 2) screen.pixels[static_cast<std::size_t>(y * W + x)] ^= 0x55;
            };
            recolour(change.left, change.top, change.width, change.height);
            recolour(change.left2, change.top2, change.width2, change.height2);
            std::string part;
            graphics.update(screen.image(), window, part);
            // Never more than the whole picture would take.
            std::string anew;
            GraphicsScreen fresh(ColourDepth::TrueColour, GraphicsProtocol::Kitty);
            fresh.update(screen.image(), window, anew);
            EXPECT_LE(part.size(), anew.size());
            if (change.small) {
                EXPECT_LT(part.size() * 2, whole.size());
            }
            paintKitty(part, canvas, width);
            int wrong = 0;
            for (int y = 0; y < H * scale && wrong < 5; ++y) {
                for (int x = 0; x < W * scale && wrong < 5; ++x) {
                    const platform::Rgb c = screen.palette[screen.image().at(x / scale, y / scale)];
                    const auto shown = canvas[static_cast<std::size_t>(y * width + x)];
                    if (shown != std::array<std::uint8_t, 3>{c.r, c.g, c.b}) {
                        ADD_FAILURE() << "pixel " << x << "," << y;
                        ++wrong;
                    }
                }
            }
        }
    }
}

// A terminal that shows kitty pictures but does not edit frames is sent each change as a
// whole picture, which replaces the one shown: an edit would leave the old picture.
TEST(GraphicsScreen, KittyWithoutFrameEditsSendsWholePicturesOnly) {
    constexpr int W = platform::GraphicsImage::Width, H = platform::GraphicsImage::Height;
    const TerminalGeometry window{80, 25, W * 2, H * 2};
    GraphicsScreen graphics(ColourDepth::TrueColour, GraphicsProtocol::Kitty, KittyFrameEdits::Unsupported);
    fixture::GraphicsScreen screen;
    std::string out;
    graphics.update(screen.image(), window, out);
    const struct {
        const char* what;
        int left, top, width, height;
    } changes[] = {{"one pixel", 100, 97, 1, 1}, {"a name", 8, 20, 90, 8}, {"every pixel", 0, 0, W, H}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        for (int y = change.top; y < change.top + change.height; ++y)
            for (int x = change.left; x < change.left + change.width; ++x)
                screen.pixels[static_cast<std::size_t>(y * W + x)] ^= 0x55;
        out.clear();
        graphics.update(screen.image(), window, out);
        const auto commands = pictures::readKitty(out);
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.front().keys.at("a"), "T");
        for (const auto& command : commands) EXPECT_FALSE(command.keys.contains("a") && command.keys.at("a") != "T");
        std::vector<std::array<std::uint8_t, 3>> canvas;
        int width = 0;
        paintKitty(out, canvas, width);
        ASSERT_EQ(width, W * 2);
        int wrong = 0;
        for (int y = 0; y < H * 2; ++y) {
            for (int x = 0; x < W * 2; ++x) {
                const platform::Rgb c = screen.palette[screen.image().at(x / 2, y / 2)];
                wrong += canvas[static_cast<std::size_t>(y * width + x)] != std::array<std::uint8_t, 3>{c.r, c.g, c.b};
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels unlike the frame";
    }
}

TEST(GraphicsScreen, KittyReusesOneImageAndDeletesItOnLeaving) {
    GraphicsScreen graphics(ColourDepth::TrueColour, GraphicsProtocol::Kitty, KittyFrameEdits::Supported);
    fixture::GraphicsScreen screen;
    std::string out;
    graphics.update(screen.image(), {80, 25, 640, 400}, out);
    screen.fill(3);
    graphics.update(screen.image(), {80, 25, 640, 400}, out);
    graphics.leave(out);
    std::set<std::string> ids;
    int transmissions = 0, edits = 0;
    for (const auto& command : pictures::readKitty(out)) {
        if (command.keys.contains("i")) ids.insert(command.keys.at("i"));
        transmissions += command.keys.contains("a") && command.keys.at("a") == "T";
        edits += command.keys.contains("a") && command.keys.at("a") == "f";
    }
    // The change is sent again whole or as edits of the image shown (here: one colour
    // everywhere, a few bytes as an edit).
    EXPECT_GE(transmissions + edits, 2);
    EXPECT_EQ(ids.size(), 1u);
    const auto last = pictures::readKitty(out).back();
    EXPECT_EQ(last.keys.at("a"), "d");
    // After leaving, the image is gone: the picture is transmitted anew, not edited.
    std::string again;
    graphics.update(screen.image(), {80, 25, 640, 400}, again);
    const auto commands = pictures::readKitty(again);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front().keys.at("a"), "T");
}

}  // namespace
