// The PC text colours on terminals of each colour depth.
#include <gtest/gtest.h>

#include "platform/presentation/terminal/palette.hpp"

using platform::ColourDepth;

TEST(Palette, ColourDepthComesFromTheEnvironment) {
    const struct {
        const char* term;
        const char* colorterm;
        ColourDepth depth;
    } cases[] = {
        {"xterm-256color", "truecolor", ColourDepth::TrueColour},
        {"xterm", "24bit", ColourDepth::TrueColour},
        {"tmux-256color", nullptr, ColourDepth::Indexed256},
        {"screen-256color", "", ColourDepth::Indexed256},
        {"xterm", nullptr, ColourDepth::Basic16},
        {"linux", "yes", ColourDepth::Basic16},
        {nullptr, nullptr, ColourDepth::Basic16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::colourDepthFor(c.term, c.colorterm), c.depth)
            << (c.term ? c.term : "(none)") << " / " << (c.colorterm ? c.colorterm : "(none)");
    }
}

TEST(Palette, EachDepthShowsTheVgaColours) {
    const struct {
        ColourDepth depth;
        int colour;
        bool background;
        const char* sgr;
    } cases[] = {
        // The exact VGA values: blue AAh, brown with its half green, bright white.
        {ColourDepth::TrueColour, 1, false, "38;2;0;0;170"},
        {ColourDepth::TrueColour, 6, true, "48;2;170;85;0"},
        {ColourDepth::TrueColour, 15, false, "38;2;255;255;255"},
        {ColourDepth::TrueColour, 12, true, "48;2;255;85;85"},
        // Nearest of the colour cube and the grey ramp, never the themeable 0..15.
        {ColourDepth::Indexed256, 0, true, "48;5;16"},
        {ColourDepth::Indexed256, 1, false, "38;5;19"},     // 0000AAh -> 0000AFh
        {ColourDepth::Indexed256, 4, true, "48;5;124"},     // AA0000h -> AF0000h
        {ColourDepth::Indexed256, 7, false, "38;5;248"},    // AAAAAAh -> grey A8A8A8h
        {ColourDepth::Indexed256, 8, false, "38;5;240"},    // 555555h -> grey 585858h
        {ColourDepth::Indexed256, 15, false, "38;5;231"},
        // 16 colours: the PC's blue-green-red bit order becomes ANSI's red-green-blue.
        {ColourDepth::Basic16, 1, false, "34"},
        {ColourDepth::Basic16, 4, true, "41"},
        {ColourDepth::Basic16, 6, false, "33"},
        {ColourDepth::Basic16, 14, false, "93"},
        {ColourDepth::Basic16, 9, true, "104"},   // bright backgrounds: blink is off
        {ColourDepth::Basic16, 7, true, "47"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::sgrColour(c.depth, c.colour, c.background), c.sgr)
            << "depth " << static_cast<int>(c.depth) << " colour " << c.colour;
    }
}

TEST(Palette, NearestXtermColourOfEveryVgaColourIsClose) {
    // The cube and ramp are within 20 of every channel of the 16 VGA colours.
    for (const platform::Rgb rgb : platform::VgaTextPalette) {
        const int index = platform::nearestXterm256(rgb);
        ASSERT_GE(index, 16);
        int r, g, b;
        if (index >= 232) {
            r = g = b = 8 + 10 * (index - 232);
        } else {
            const int levels[6] = {0, 95, 135, 175, 215, 255};
            r = levels[(index - 16) / 36];
            g = levels[(index - 16) / 6 % 6];
            b = levels[(index - 16) % 6];
        }
        EXPECT_LE(std::abs(r - rgb.r), 20) << index;
        EXPECT_LE(std::abs(g - rgb.g), 20) << index;
        EXPECT_LE(std::abs(b - rgb.b), 20) << index;
    }
}
