// Length-prefixed strings of fixed capacity: one length byte and up to N characters.
// The length can be set apart from the characters, which is how a map description
// always has length 31 whatever bytes it holds.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

template <std::size_t N>
struct ShortString {
    static_assert(N >= 1 && N <= 255, "a short string holds 1 to 255 characters");
    static constexpr std::size_t capacity = N;

    std::uint8_t length = 0;
    std::array<char, N> chars{};

    constexpr ShortString() = default;
    constexpr ShortString(std::string_view text) { assign(text); }  // NOLINT: implicit by design

    // Takes at most N characters, as an assignment to a shorter string type cuts.
    constexpr void assign(std::string_view text) {
        const std::size_t n = std::min(text.size(), N);
        for (std::size_t i = 0; i < n; ++i) chars[i] = text[i];
        length = static_cast<std::uint8_t>(n);
    }

    // Sets the length without touching the characters (they keep whatever they held).
    constexpr void setLength(std::size_t n) { length = static_cast<std::uint8_t>(std::min(n, N)); }

    constexpr std::size_t size() const { return length; }
    constexpr bool empty() const { return length == 0; }
    constexpr std::string_view view() const { return {chars.data(), length}; }
    std::string str() const { return std::string(view()); }

    // 1-based character access, as the programs count.
    constexpr char& at1(std::size_t i) { return chars[i - 1]; }
    constexpr char at1(std::size_t i) const { return chars[i - 1]; }

    constexpr void append(std::string_view text) {
        const std::size_t room = N - length;
        const std::size_t n = std::min(text.size(), room);
        for (std::size_t i = 0; i < n; ++i) chars[length + i] = text[i];
        length = static_cast<std::uint8_t>(length + n);
    }
    constexpr void append(char c) { append(std::string_view(&c, 1)); }

    // Pads with blanks up to `width` characters (at most N).
    constexpr void padTo(std::size_t width) {
        while (length < std::min(width, N)) chars[length++] = ' ';
    }

    constexpr bool operator==(std::string_view other) const { return view() == other; }
};
