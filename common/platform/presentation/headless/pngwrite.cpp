#include "platform/presentation/headless/pngwrite.hpp"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {

void putBigEndian32(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

void putChunk(std::string& out, const char type[4], const std::string& data) {
    putBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    putBigEndian32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::string pngOfFrame(const Frame& frame, const std::array<Rgb, 256>& palette) {
    std::string png("\x89PNG\r\n\x1a\n", 8);

    std::string header;
    putBigEndian32(header, FrameWidth);
    putBigEndian32(header, FrameHeight);
    header += '\x08';  // bit depth
    header += '\x03';  // colour type: palette
    header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace
    putChunk(png, "IHDR", header);

    std::string colours;
    for (const Rgb& c : palette) {
        colours += static_cast<char>(c.r);
        colours += static_cast<char>(c.g);
        colours += static_cast<char>(c.b);
    }
    putChunk(png, "PLTE", colours);

    // Each row: filter type 0, then its 320 indices.
    std::vector<Bytef> raw;
    raw.reserve(static_cast<std::size_t>((FrameWidth + 1) * FrameHeight));
    for (int y = 0; y < FrameHeight; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), frame.begin() + FrameWidth * y, frame.begin() + FrameWidth * (y + 1));
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        throw std::runtime_error("PNG compression failed");
    packed.resize(size);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

}  // namespace platform
