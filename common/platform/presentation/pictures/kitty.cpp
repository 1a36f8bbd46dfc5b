#include "platform/presentation/pictures/kitty.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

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

void appendBigEndian(std::uint32_t value, std::vector<std::uint8_t>& out) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void appendPngChunk(const char (&type)[5], const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    appendBigEndian(static_cast<std::uint32_t>(size), out);
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    appendBigEndian(static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))), out);
}

// The scaled pixels of `area` as an 8-bit palette PNG: one byte a pixel where RGB takes
// three, so it deflates smaller. Its palette holds only the colours the area uses, and
// each repeated row of a scaled frame row is filtered against the row above it, which
// leaves it all zeros. False when deflating fails.
bool scaledPng(const GraphicsImage& image, int scale, const PixelArea& area, std::vector<std::uint8_t>& png) {
    const int width = area.width * scale, height = area.height * scale;
    std::array<int, 256> entry;  // the PNG's palette entry of each frame colour; -1: unused
    entry.fill(-1);
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) entry[image.at(x, y)] = 0;
    }
    std::vector<std::uint8_t> palette;
    for (int c = 0, next = 0; c < 256; ++c) {
        if (entry[static_cast<std::size_t>(c)] < 0) continue;
        entry[static_cast<std::size_t>(c)] = next++;
        const Rgb rgb = (*image.palette)[static_cast<std::size_t>(c)];
        palette.insert(palette.end(), {rgb.r, rgb.g, rgb.b});
    }

    const std::size_t rowBytes = 1 + static_cast<std::size_t>(width);  // the filter byte first
    static std::vector<std::uint8_t> rows;
    rows.assign(rowBytes * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = rows.data() + rowBytes * static_cast<std::size_t>(y);
        if (y % scale != 0) {
            *p = 2;  // "up": the same as the row above, so zeros
            continue;
        }
        *p++ = 0;  // "none"
        for (int x = 0; x < width; ++x)
            *p++ = static_cast<std::uint8_t>(entry[image.at(area.x + x / scale, area.y + y / scale)]);
    }
    static std::vector<std::uint8_t> packed;
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    packed.resize(packedSize);
    // zlib's default level: nearly the smallest, where its best takes several times longer.
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), Z_DEFAULT_COMPRESSION) !=
        Z_OK)
        return false;

    png.assign({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'});
    std::vector<std::uint8_t> header;
    appendBigEndian(static_cast<std::uint32_t>(width), header);
    appendBigEndian(static_cast<std::uint32_t>(height), header);
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, palette; deflate, filters per row, no interlace
    appendPngChunk("IHDR", header.data(), header.size(), png);
    appendPngChunk("PLTE", palette.data(), palette.size(), png);
    appendPngChunk("IDAT", packed.data(), packedSize, png);
    appendPngChunk("IEND", nullptr, 0, png);
    return true;
}

// Appends the commands carrying `payload` (base64), the first with `keys`.
void appendChunked(const std::string& keys, const std::string& payload, std::string& out) {
    for (std::size_t at = 0; at < payload.size(); at += ChunkSize) {
        const bool more = at + ChunkSize < payload.size();
        out += "\x1b_G";
        if (at == 0) out += keys;
        out += more ? "m=1;" : "m=0;";
        out.append(payload, at, ChunkSize);
        out += "\x1b\\";
    }
}

}  // namespace

void appendKittyImage(const GraphicsImage& image, int scale, std::uint32_t id, std::string& out) {
    scale = std::clamp(scale, 1, MaxPixelScale);
    const std::string keys = ",i=" + std::to_string(id) + ",p=1,C=1,q=2,";
    std::string payload;
    static std::vector<std::uint8_t> png;
    if (scaledPng(image, scale, {0, 0, GraphicsImage::Width, GraphicsImage::Height}, png)) {
        appendBase64(png.data(), png.size(), payload);
        appendChunked("a=T,f=100" + keys, payload, out);
        return;
    }
    // Deflating failed (it needs memory): the scaled picture as plain RGB.
    const int width = GraphicsImage::Width * scale, height = GraphicsImage::Height * scale;
    static std::vector<std::uint8_t> rgb;
    rgb.clear();
    rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = (*image.palette)[image.at(x / scale, y / scale)];
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    }
    appendBase64(rgb.data(), rgb.size(), payload);
    appendChunked("a=T,f=24,s=" + std::to_string(width) + ",v=" + std::to_string(height) + keys, payload, out);
}

bool appendKittyPatch(const GraphicsImage& image, int scale, std::uint32_t id, const PixelArea& area,
                      std::string& out) {
    scale = std::clamp(scale, 1, MaxPixelScale);
    // An area whose pixels, one byte each, fill many commands even deflated is cut
    // before it is made, each piece cut again if it is still too long.
    constexpr std::size_t PieceBytes = 16 * ChunkSize;
    const std::size_t pixels = static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height) * scale;
    std::vector<std::uint8_t> png;
    std::size_t pieces = pixels / PieceBytes + 1;
    if (pieces == 1) {
        if (!scaledPng(image, scale, area, png)) return false;
        const std::size_t payloadSize = (png.size() + 2) / 3 * 4;
        if (payloadSize > ChunkSize) pieces = payloadSize * 5 / 4 / ChunkSize + 1;
    }
    if (pieces > 1 && area.width * area.height > 1) {
        // Cut across the longer side.
        const bool rows = area.height >= area.width;
        const int length = rows ? area.height : area.width;
        const int count = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(length), pieces));
        std::string sent;
        for (int k = 0; k < count; ++k) {
            const int from = length * k / count, to = length * (k + 1) / count;
            PixelArea piece = area;
            if (rows) {
                piece.y += from;
                piece.height = to - from;
            } else {
                piece.x += from;
                piece.width = to - from;
            }
            if (!appendKittyPatch(image, scale, id, piece, sent)) return false;
        }
        out += sent;
        return true;
    }
    if (png.empty() && !scaledPng(image, scale, area, png)) return false;
    std::string payload;
    appendBase64(png.data(), png.size(), payload);
    // An edit of the image's only frame (r=1), its pixels replaced (X=1) over the area.
    out += "\x1b_Ga=f,r=1,X=1,f=100,i=" + std::to_string(id) + ",x=" + std::to_string(area.x * scale) +
           ",y=" + std::to_string(area.y * scale) + ",q=2,m=0;";
    out += payload;
    out += "\x1b\\";
    return true;
}

void appendKittyDelete(std::uint32_t id, std::string& out) {
    out += "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
}

}  // namespace platform
