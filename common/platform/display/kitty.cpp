#include <algorithm>

#include "platform/display/pixelencoders.hpp"

namespace platform {

namespace {

// Payload bytes per command; the protocol asks for at most 4096, a multiple of 4.
constexpr std::size_t ChunkSize = 4096;

constexpr char Base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// One scaled row of RGB as base64. A row is a whole number of pixels of three bytes,
// so it encodes on its own without padding and rows can simply follow one another.
void appendRowBase64(const GraphicsImage& image, int y, int scale, std::string& out) {
    const Rgb* palette = image.palette->data();
    const std::uint8_t* row = image.pixels + y * GraphicsImage::Width;
    for (int x = 0; x < GraphicsImage::Width; ++x) {
        const Rgb c = palette[row[x]];
        const std::uint32_t triple = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
        const char quad[4] = {Base64Digits[triple >> 18], Base64Digits[(triple >> 12) & 63],
                              Base64Digits[(triple >> 6) & 63], Base64Digits[triple & 63]};
        for (int i = 0; i < scale; ++i) out.append(quad, 4);
    }
}

}  // namespace

void appendKittyImage(const GraphicsImage& image, int scale, std::uint32_t id, std::string& out) {
    scale = std::max(scale, 1);
    std::string payload;
    payload.reserve(static_cast<std::size_t>(GraphicsImage::Width * GraphicsImage::Height) * 4u *
                    static_cast<std::size_t>(scale * scale));
    std::string row;
    for (int y = 0; y < GraphicsImage::Height; ++y) {
        row.clear();
        appendRowBase64(image, y, scale, row);
        for (int i = 0; i < scale; ++i) payload += row;
    }

    const std::string first = "a=T,f=24,s=" + std::to_string(GraphicsImage::Width * scale) +
                              ",v=" + std::to_string(GraphicsImage::Height * scale) + ",i=" + std::to_string(id) +
                              ",p=1,C=1,q=2,";
    for (std::size_t at = 0; at < payload.size(); at += ChunkSize) {
        const bool more = at + ChunkSize < payload.size();
        out += "\x1b_G";
        if (at == 0) out += first;
        out += more ? "m=1;" : "m=0;";
        out.append(payload, at, ChunkSize);
        out += "\x1b\\";
    }
}

void appendKittyDelete(std::uint32_t id, std::string& out) {
    out += "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
}

}  // namespace platform
