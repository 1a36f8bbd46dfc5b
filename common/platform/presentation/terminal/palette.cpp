#include "platform/presentation/terminal/palette.hpp"

#include <string_view>

namespace platform {

const std::array<Rgb, 16> VgaTextPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

namespace {

constexpr int CubeLevels[6] = {0, 95, 135, 175, 215, 255};

int distance(Rgb a, int r, int g, int b) {
    const int dr = a.r - r, dg = a.g - g, db = a.b - b;
    return dr * dr + dg * dg + db * db;
}

int nearestCubeLevel(int value) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        const int d = value - CubeLevels[i], bestD = value - CubeLevels[best];
        if (d * d < bestD * bestD) best = i;
    }
    return best;
}

// The PC numbers its colours blue, green, red (bits 0, 1, 2); ANSI red, green, blue.
constexpr int AnsiFromPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

ColourDepth colourDepthFor(const char* term, const char* colorterm) {
    const std::string_view ct = colorterm ? colorterm : "";
    if (ct == "truecolor" || ct == "24bit") return ColourDepth::TrueColour;
    const std::string_view t = term ? term : "";
    if (t.find("256color") != std::string_view::npos) return ColourDepth::Indexed256;
    return ColourDepth::Basic16;
}

int nearestXterm256(Rgb rgb) {
    const int ri = nearestCubeLevel(rgb.r), gi = nearestCubeLevel(rgb.g), bi = nearestCubeLevel(rgb.b);
    int best = 16 + 36 * ri + 6 * gi + bi;
    int bestDistance = distance(rgb, CubeLevels[ri], CubeLevels[gi], CubeLevels[bi]);
    for (int i = 0; i < 24; ++i) {
        const int grey = 8 + 10 * i;
        const int d = distance(rgb, grey, grey, grey);
        if (d < bestDistance) {
            best = 232 + i;
            bestDistance = d;
        }
    }
    return best;
}

int nearestTextColour(Rgb rgb) {
    int best = 0;
    int bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        const int d = distance(VgaTextPalette[i], rgb.r, rgb.g, rgb.b);
        if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

std::string sgrColour(ColourDepth depth, int colour, bool background) {
    colour &= 15;
    switch (depth) {
        case ColourDepth::TrueColour: {
            const Rgb c = VgaTextPalette[colour];
            return std::string(background ? "48;2;" : "38;2;") + std::to_string(c.r) + ';' + std::to_string(c.g) + ';' +
                   std::to_string(c.b);
        }
        case ColourDepth::Indexed256:
            return std::string(background ? "48;5;" : "38;5;") + std::to_string(nearestXterm256(VgaTextPalette[colour]));
        case ColourDepth::Basic16:
            break;
    }
    const int base = (colour >= 8 ? 90 : 30) + (background ? 10 : 0);
    return std::to_string(base + AnsiFromPc[colour & 7]);
}

}  // namespace platform
