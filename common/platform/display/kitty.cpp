#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/display/pixelencoders.hpp"

namespace platform {

namespace {

// Payload bytes per command; the protocol asks for at most 4096, a multiple of 4.
constexpr std::size_t ChunkSize = 4096;

constexpr char Base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void appendBase64(const std::uint8_t* data, std::size_t size, std::string& out) {
    out.reserve(out.size() + (size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t triple = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
        out += Base64Digits[triple >> 18];
        out += Base64Digits[(triple >> 12) & 63];
        out += Base64Digits[(triple >> 6) & 63];
        out += Base64Digits[triple & 63];
    }
    if (i < size) {
        const bool two = i + 1 < size;
        const std::uint32_t triple = (std::uint32_t{data[i]} << 16) | (two ? std::uint32_t{data[i + 1]} << 8 : 0);
        out += Base64Digits[triple >> 18];
        out += Base64Digits[(triple >> 12) & 63];
        out += two ? Base64Digits[(triple >> 6) & 63] : '=';
        out += '=';
    }
}

}  // namespace

void appendKittyImage(const GraphicsImage& image, int scale, std::uint32_t id, std::string& out) {
    scale = std::clamp(scale, 1, MaxPixelScale);
    const int width = GraphicsImage::Width * scale, height = GraphicsImage::Height * scale;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;

    // The scaled picture as RGB, then deflated: a map picture is mostly runs and
    // repeated rows, so the terminal gets a small fraction of the raw bytes.
    static std::vector<std::uint8_t> rgb;
    rgb.resize(rowBytes * static_cast<std::size_t>(height));
    const Rgb* palette = image.palette->data();
    for (int y = 0; y < GraphicsImage::Height; ++y) {
        std::uint8_t* row = rgb.data() + rowBytes * static_cast<std::size_t>(y * scale);
        std::uint8_t* p = row;
        for (int x = 0; x < GraphicsImage::Width; ++x) {
            const Rgb c = palette[image.at(x, y)];
            for (int i = 0; i < scale; ++i) {
                *p++ = c.r;
                *p++ = c.g;
                *p++ = c.b;
            }
        }
        for (int i = 1; i < scale; ++i) std::memcpy(row + rowBytes * static_cast<std::size_t>(i), row, rowBytes);
    }
    static std::vector<std::uint8_t> packed;
    uLongf packedSize = compressBound(static_cast<uLong>(rgb.size()));
    packed.resize(packedSize);
    const bool deflated = compress2(packed.data(), &packedSize, rgb.data(), static_cast<uLong>(rgb.size()), 1) == Z_OK;
    std::string payload;
    if (deflated) appendBase64(packed.data(), packedSize, payload);
    else appendBase64(rgb.data(), rgb.size(), payload);

    const std::string first = "a=T,f=24,s=" + std::to_string(width) + ",v=" + std::to_string(height) +
                              (deflated ? ",o=z" : "") + ",i=" + std::to_string(id) + ",p=1,C=1,q=2,";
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
