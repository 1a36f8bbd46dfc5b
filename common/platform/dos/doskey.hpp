// A DOS name packed into 12 bytes, as the DOS view and its naming hold and compare it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/dos/dosnames.hpp"

namespace platform::dosview {

// A DOS name packed into 12 bytes ("BASE.EXT", padded with NULs), so that keys compare
// as the names do. A type of its own, so that a sort swaps keys whole (an array's own
// swap goes byte by byte).
struct DosKey : std::array<char, 12> {};

inline std::string_view keyText(const DosKey& key) {
    std::size_t length = 0;
    while (length < key.size() && key[length] != '\0') ++length;
    return {key.data(), length};
}

// All zero: no name given yet.
inline bool isNamed(const DosKey& key) { return key[0] != '\0'; }

inline std::string_view keyBase(const DosKey& key) { return dosnames::dosBase(keyText(key)); }

inline DosKey keyOf(std::string_view base, std::string_view ext) {
    DosKey key{};
    std::size_t at = 0;
    for (const char c : base.substr(0, 8)) key[at++] = c;
    if (!ext.empty()) {
        key[at++] = '.';
        for (const char c : ext.substr(0, 3)) key[at++] = c;
    }
    return key;
}

// The first 8 bytes of a key and the last 4 as numbers that order as the bytes do.
inline std::uint64_t headOf(const char* bytes) {
    std::uint64_t v = 0;
    std::memcpy(&v, bytes, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}
inline std::uint32_t tailOf(const char* bytes) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes + 8, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    return v;
}

inline bool keyEqual(const DosKey& a, const DosKey& b) {
    return headOf(a.data()) == headOf(b.data()) && tailOf(a.data()) == tailOf(b.data());
}

inline bool keyLess(const DosKey& a, const DosKey& b) {
    const std::uint64_t x = headOf(a.data());
    const std::uint64_t y = headOf(b.data());
    if (x != y) return x < y;
    return tailOf(a.data()) < tailOf(b.data());
}

}  // namespace platform::dosview
