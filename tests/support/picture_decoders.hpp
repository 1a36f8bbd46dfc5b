// Readers for the pictures terminals are sent, as a terminal reads them: a sixel
// picture into colour registers per pixel, kitty graphics commands into their keys
// and decoded payload. Anything they do not understand is recorded as a fault.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pictures {

struct Sixel {
    int width = 0, height = 0;             // the raster attributes' size
    int pixelAspect = 0, aspectDivisor = 0;
    std::map<int, std::array<int, 3>> registers;  // register: r, g, b in percent
    std::vector<int> pixels;               // register per pixel, -1 never painted
    int paintedTwice = 0;
    int outside = 0;                       // pixels painted beyond the raster size
    std::vector<std::string> faults;

    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

inline int number(std::string_view s, std::size_t& i) {
    int n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
    return n;
}

inline Sixel readSixel(std::string_view s) {
    Sixel out;
    const std::size_t start = s.find("\x1bP");
    if (start == std::string_view::npos) {
        out.faults.push_back("no DCS");
        return out;
    }
    std::size_t i = s.find('q', start);
    if (i == std::string_view::npos) {
        out.faults.push_back("no q");
        return out;
    }
    ++i;
    int x = 0, band = 0, colour = -1;
    auto paint = [&](int value, int count) {
        for (int k = 0; k < count; ++k, ++x) {
            for (int bit = 0; bit < 6; ++bit) {
                if (!(value & (1 << bit))) continue;
                const int y = band * 6 + bit;
                if (x >= out.width || y >= out.height) {
                    ++out.outside;
                    continue;
                }
                int& p = out.pixels[static_cast<std::size_t>(y * out.width + x)];
                if (p >= 0) ++out.paintedTwice;
                p = colour;
            }
        }
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\x1b') {
            if (i + 1 >= s.size() || s[i + 1] != '\\') out.faults.push_back("no ST");
            return out;
        }
        if (c == '"') {
            ++i;
            out.pixelAspect = number(s, i);
            ++i;
            out.aspectDivisor = number(s, i);
            ++i;
            out.width = number(s, i);
            ++i;
            out.height = number(s, i);
            out.pixels.assign(static_cast<std::size_t>(out.width * out.height), -1);
        } else if (c == '#') {
            ++i;
            colour = number(s, i);
            if (i < s.size() && s[i] == ';') {
                ++i;
                const int system = number(s, i);
                std::array<int, 3> rgb{};
                for (int& v : rgb) {
                    ++i;
                    v = number(s, i);
                }
                if (system != 2) out.faults.push_back("colour system not RGB");
                out.registers[colour] = rgb;
            } else if (!out.registers.contains(colour)) {
                out.faults.push_back("register used before it is defined");
            }
        } else if (c == '!') {
            ++i;
            const int count = number(s, i);
            paint(s[i] - '?', count);
            ++i;
        } else if (c == '$') {
            x = 0;
            ++i;
        } else if (c == '-') {
            x = 0;
            ++band;
            ++i;
        } else if (c >= '?' && c <= '~') {
            paint(c - '?', 1);
            ++i;
        } else {
            out.faults.push_back(std::string("byte ") + std::to_string(static_cast<unsigned char>(c)));
            ++i;
        }
    }
    out.faults.push_back("no end");
    return out;
}

struct KittyCommand {
    std::map<std::string, std::string> keys;
    std::string payload;  // base64 as sent
};

// Every graphics command in `s`, in order; `rest` receives the bytes outside them.
inline std::vector<KittyCommand> readKitty(std::string_view s, std::string* rest = nullptr) {
    std::vector<KittyCommand> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t at = s.find("\x1b_G", i);
        if (rest) rest->append(s.substr(i, at == std::string_view::npos ? std::string_view::npos : at - i));
        if (at == std::string_view::npos) break;
        const std::size_t end = s.find("\x1b\\", at);
        if (end == std::string_view::npos) break;
        const std::string_view body = s.substr(at + 3, end - at - 3);
        const std::size_t semicolon = body.find(';');
        KittyCommand command;
        std::string_view control = body.substr(0, semicolon);
        while (!control.empty()) {
            const std::size_t comma = control.find(',');
            const std::string_view pair = control.substr(0, comma);
            const std::size_t eq = pair.find('=');
            command.keys[std::string(pair.substr(0, eq))] = std::string(pair.substr(eq + 1));
            control = comma == std::string_view::npos ? std::string_view{} : control.substr(comma + 1);
        }
        if (semicolon != std::string_view::npos) command.payload = body.substr(semicolon + 1);
        out.push_back(std::move(command));
        i = end + 2;
    }
    return out;
}

// A PNG as a reader takes it: the chunks with their checksums, the header, the
// palette and the inflated, unfiltered rows of an 8-bit palette picture.
struct Png {
    std::uint32_t width = 0, height = 0;
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::vector<std::uint8_t> pixels;  // palette index per pixel
    std::vector<std::string> faults;

    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)]; }
};

inline Png readPng(const std::vector<std::uint8_t>& data) {
    Png out;
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data.size() < 8 || !std::equal(signature, signature + 8, data.begin())) {
        out.faults.push_back("no PNG signature");
        return out;
    }
    auto word = [&](std::size_t at) {
        return std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 | std::uint32_t{data[at + 2]} << 8 |
               data[at + 3];
    };
    std::vector<std::uint8_t> deflated;
    bool ended = false;
    for (std::size_t at = 8; !ended;) {
        if (at + 12 > data.size()) {
            out.faults.push_back("cut short");
            return out;
        }
        const std::uint32_t size = word(at);
        if (at + 12 + size > data.size()) {
            out.faults.push_back("chunk cut short");
            return out;
        }
        const std::string type(data.begin() + static_cast<std::ptrdiff_t>(at + 4), data.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const std::uint8_t* body = data.data() + at + 8;
        if (crc32(0, data.data() + at + 4, size + 4) != word(at + 8 + size)) out.faults.push_back(type + " checksum");
        if (type == "IHDR") {
            out.width = word(at + 8);
            out.height = word(at + 12);
            if (body[8] != 8 || body[9] != 3 || body[12] != 0) out.faults.push_back("not 8-bit palette, not interlaced");
        } else if (type == "PLTE") {
            for (std::uint32_t i = 0; i + 3 <= size; i += 3) out.palette.push_back({body[i], body[i + 1], body[i + 2]});
        } else if (type == "IDAT") {
            deflated.insert(deflated.end(), body, body + size);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + size;
    }
    const std::size_t rowBytes = 1 + out.width;
    std::vector<std::uint8_t> rows(rowBytes * out.height + 1);
    uLongf size = static_cast<uLongf>(rows.size());
    if (uncompress(rows.data(), &size, deflated.data(), static_cast<uLong>(deflated.size())) != Z_OK ||
        size != rowBytes * out.height) {
        out.faults.push_back("the rows do not inflate to the picture's size");
        return out;
    }
    out.pixels.reserve(static_cast<std::size_t>(out.width) * out.height);  // `above` points into it
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const std::uint8_t* row = rows.data() + rowBytes * y;
        const std::uint8_t* above = y > 0 ? out.pixels.data() + out.width * (y - 1) : nullptr;
        for (std::uint32_t x = 0; x < out.width; ++x) {
            std::uint8_t v = row[1 + x];
            if (row[0] == 2 && above) v = static_cast<std::uint8_t>(v + above[x]);  // up
            else if (row[0] != 0 && row[0] != 2) out.faults.push_back("filter " + std::to_string(row[0]));
            out.pixels.push_back(v);
        }
    }
    for (const std::uint8_t index : out.pixels) {
        if (index >= out.palette.size()) {
            out.faults.push_back("index beyond the palette");
            break;
        }
    }
    return out;
}

inline std::vector<std::uint8_t> base64Decode(std::string_view s) {
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : s) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else continue;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(bits >> 16));
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
            out.push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // A last group cut short by '=' padding holds one or two bytes.
    if (count == 2) out.push_back(static_cast<std::uint8_t>(bits >> 4));
    if (count == 3) {
        out.push_back(static_cast<std::uint8_t>(bits >> 10));
        out.push_back(static_cast<std::uint8_t>(bits >> 2));
    }
    return out;
}

// The size of the picture a kitty transmission sends: in its keys for RGB, in the
// header for a PNG (f=100). {0, 0} when neither says.
inline std::pair<std::uint32_t, std::uint32_t> kittyPictureSize(const KittyCommand& first) {
    if (first.keys.contains("f") && first.keys.at("f") == "100") {
        const std::vector<std::uint8_t> head = base64Decode(std::string_view(first.payload).substr(0, 32));
        if (head.size() < 24) return {0, 0};
        auto word = [&](std::size_t at) {
            return std::uint32_t{head[at]} << 24 | std::uint32_t{head[at + 1]} << 16 | std::uint32_t{head[at + 2]} << 8 |
                   head[at + 3];
        };
        return {word(16), word(20)};
    }
    if (!first.keys.contains("s") || !first.keys.contains("v")) return {0, 0};
    return {static_cast<std::uint32_t>(std::stoul(first.keys.at("s"))),
            static_cast<std::uint32_t>(std::stoul(first.keys.at("v")))};
}

}  // namespace pictures
