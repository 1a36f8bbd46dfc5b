// The 8.3 name rules the DOS view of the host directory is built on: which host names
// are valid DOS names, how the others are aliased, and how names split into base and
// extension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/charset/asciicase.hpp"

namespace platform::dosnames {

// A byte DOS allows in a file name: letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool isNameChar(unsigned char c);

// ASCII upper-casing (DOS names hold no other letters).
using platform::upperChar;
std::string upper(std::string_view text);
// Upper-cased comparison (<0, 0, >0), as the bases of one group are compared. Equal
// bytes are equal upper-cased: the bytes the names share are passed over 8 at a time
// (long names in a folder mostly share their start).
inline int compareUpper(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    std::size_t i = 0;
    while (i + 8 <= n && std::memcmp(a.data() + i, b.data() + i, 8) == 0) i += 8;
    for (; i < n; ++i) {
        const auto x = static_cast<unsigned char>(upperChar(a[i]));
        const auto y = static_cast<unsigned char>(upperChar(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Position of the dot that separates the extension, or npos: the last dot, where a
// dot with only dots before it (".hidden", "..") belongs to the base. Inline, as the
// naming of a folder splits each name several times.
inline std::size_t extensionDot(std::string_view hostName) {
    const std::size_t dot = hostName.rfind('.');
    if (dot == std::string_view::npos) return dot;
    for (std::size_t i = 0; i < dot; ++i)
        if (hostName[i] != '.') return dot;
    return std::string_view::npos;
}

// The host base name: the part before that dot.
inline std::string_view hostBase(std::string_view hostName) {
    const std::size_t dot = extensionDot(hostName);
    return dot == std::string_view::npos ? hostName : hostName.substr(0, dot);
}
// The host extension after that dot; empty when there is none.
inline std::string_view hostExtension(std::string_view hostName) {
    const std::size_t dot = extensionDot(hostName);
    return dot == std::string_view::npos ? std::string_view{} : hostName.substr(dot + 1);
}

// A base of 1..8 name characters, optionally a dot and 1..3 name characters.
bool isValid83(std::string_view hostName);
// 1..8 name characters: a host base DOS can show as it is (upper-cased).
bool isValidBase(std::string_view hostBase);

// The DOS extension of a host extension: the upper-cased extension when it has 1..3
// name characters; otherwise its first two name characters and '~', which no host
// extension of three name characters or fewer turns into, so "pudding" or "PUD~"
// never passes for "PUD". Empty for no extension.
std::string extensionOf(std::string_view hostExtension);

// Alias bases of a host base, one per (level, attempt). Level 0 is up to four name
// characters of the base, '~' and three base-36 characters of a hash of the whole
// base; each further level (up to MaxAliasLevel) gives the prefix one character less
// and the hash one more, so that a prefix whose 46,656 aliases are taken still has
// room. Attempts give other hashes at the same level.
inline constexpr unsigned MaxAliasLevel = 4;
// How many base-36 hash characters an alias of a level has.
constexpr unsigned aliasHashLength(unsigned level) { return 3 + level; }
std::string aliasBase(std::string_view hostBase, unsigned level, unsigned attempt);

// The alias bases of one host base, as aliasBase gives them: its prefix and its hashes
// over the base worked out once, so that each try costs a hash's last steps.
class AliasBases {
public:
    explicit AliasBases(std::string_view hostBase);
    // The prefix before the '~' of a level's aliases (upper-cased name characters).
    std::string_view prefix(unsigned level) const;
    std::string at(unsigned level, unsigned attempt) const;

private:
    char prefix_[8] = {};
    std::size_t prefixLength_ = 0;
    std::uint32_t narrow_ = 0;  // the first level's hash over the base
    std::uint64_t wide_ = 0;    // the further levels' hash over the base
};

// The DOS name a host name has when nothing else in its directory competes for it:
// its base (upper-cased, or aliased when DOS cannot hold it) and its extension.
std::string naturalDosName(std::string_view hostName);

// DOS names are always "BASE" or "BASE.EXT".
std::string_view dosBase(std::string_view dosName);
std::string_view dosExtension(std::string_view dosName);

// A DOS name as callers write it, without trailing blanks (the padding of fixed-width
// fields) and a trailing dot; case kept.
std::string_view trimmedDosName(std::string_view name);
// The same, upper-cased: made comparable.
std::string canonicalDosName(std::string_view name);

}  // namespace platform::dosnames
