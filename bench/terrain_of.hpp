// The floors' reading of a map's terrain from the first bytes of its file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The terrain: ERAX's value where the section walk finds one, else byte 106.
inline unsigned char terrainOf(const unsigned char* head, std::size_t length) {
    std::size_t at = 0;
    while (at + 8 < length) {
        const std::uint32_t n = head[at + 4] | head[at + 5] << 8 | head[at + 6] << 16 | std::uint32_t{head[at + 7]} << 24;
        if (std::memcmp(head + at, "ERAX", 4) == 0 && n >= 1) return head[at + 8];
        if (n > length) break;
        at += 8 + n;
    }
    return head[106];
}
