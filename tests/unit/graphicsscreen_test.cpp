// Mode 13h on the terminal: a picture is sent when it changed and only then, at the
// whole scale the window holds, and leaving removes it.
#include <gtest/gtest.h>

#include "platform/display/graphicsscreen.hpp"
#include "support/graphics_fixture.hpp"
#include "support/picture_decoders.hpp"

using platform::ColourDepth;
using platform::GraphicsProtocol;
using platform::GraphicsScreen;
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

TEST(GraphicsScreen, KittyReusesOneImageAndDeletesItOnLeaving) {
    GraphicsScreen graphics(ColourDepth::TrueColour, GraphicsProtocol::Kitty);
    fixture::GraphicsScreen screen;
    std::string out;
    graphics.update(screen.image(), {80, 25, 640, 400}, out);
    screen.fill(3);
    graphics.update(screen.image(), {80, 25, 640, 400}, out);
    graphics.leave(out);
    std::set<std::string> ids;
    int transmissions = 0;
    for (const auto& command : pictures::readKitty(out)) {
        if (command.keys.contains("i")) ids.insert(command.keys.at("i"));
        transmissions += command.keys.contains("a") && command.keys.at("a") == "T";
    }
    EXPECT_EQ(transmissions, 2);
    EXPECT_EQ(ids.size(), 1u);
    const auto last = pictures::readKitty(out).back();
    EXPECT_EQ(last.keys.at("a"), "d");
    // After leaving, the same picture is sent again when mode 13h comes back.
    std::string again;
    graphics.update(screen.image(), {80, 25, 640, 400}, again);
    EXPECT_FALSE(again.empty());
}

}  // namespace
