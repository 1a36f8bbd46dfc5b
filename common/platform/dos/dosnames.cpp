#include "platform/dos/dosnames.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace platform::dosnames {

namespace {

constexpr std::size_t BaseLength = 8;
constexpr std::size_t ExtensionLength = 3;
constexpr std::size_t HashLength = aliasHashLength(0);
constexpr std::size_t AliasPrefixLength = BaseLength - 1 - HashLength;
constexpr std::size_t AliasExtensionLength = ExtensionLength - 1;


std::string nameChars(std::string_view text, std::size_t limit) {
    std::string out;
    for (const char c : text) {
        if (out.size() == limit) break;
        if (isNameChar(static_cast<unsigned char>(c))) out.push_back(upperChar(c));
    }
    return out;
}

bool allNameChars(std::string_view text) {
    for (const char c : text)
        if (!isNameChar(static_cast<unsigned char>(c))) return false;
    return true;
}

// FNV-1a over the host base, then the salt, which continues the same hash.
std::uint32_t narrowHashOf(std::string_view base) {
    std::uint32_t h = 2166136261u;
    for (const char c : base) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

std::uint32_t narrowHash(std::uint32_t ofBase, unsigned salt) {
    std::uint32_t h = ofBase;
    auto mix = [&h](unsigned char c) { h = (h ^ c) * 16777619u; };
    if (salt != 0) {
        mix('~');
        for (const char c : std::to_string(salt)) mix(static_cast<unsigned char>(c));
    }
    return h;
}

// The hashes of the levels beyond the first: 64-bit FNV-1a over the base, the level
// and the attempt, wide enough for seven base-36 digits.
std::uint64_t wideHashOf(std::string_view base) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : base) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

std::uint64_t wideHash(std::uint64_t ofBase, unsigned level, unsigned attempt) {
    std::uint64_t h = ofBase;
    auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
    mix('~');
    mix(static_cast<unsigned char>('0' + level));
    for (const char c : std::to_string(attempt)) mix(static_cast<unsigned char>(c));
    return h;
}

std::uint64_t power36(std::size_t digits) {
    std::uint64_t p = 1;
    for (std::size_t i = 0; i < digits; ++i) p *= 36;
    return p;
}

std::string base36(std::uint64_t value, std::size_t digits) {
    static constexpr char Digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string out(digits, '0');
    for (std::size_t i = digits; i-- > 0;) {
        out[i] = Digits[value % 36];
        value /= 36;
    }
    return out;
}

}  // namespace

namespace {

constexpr std::array<bool, 256> NameChars = [] {
    std::array<bool, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = table[static_cast<std::size_t>(c + 32)] = true;
    for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = true;
    for (const char c : std::string_view("!#$%&'()-@^_`{}~")) table[static_cast<unsigned char>(c)] = true;
    return table;
}();

}  // namespace

bool isNameChar(unsigned char c) { return NameChars[c]; }

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upperChar(c);
    return out;
}

bool isValid83(std::string_view hostName) {
    const std::size_t dot = hostName.find('.');
    const std::string_view base = hostName.substr(0, dot);
    if (base.empty() || base.size() > BaseLength || !allNameChars(base)) return false;
    if (dot == std::string_view::npos) return true;
    const std::string_view ext = hostName.substr(dot + 1);
    return !ext.empty() && ext.size() <= ExtensionLength && allNameChars(ext);
}

bool isValidBase(std::string_view hostBase) {
    return !hostBase.empty() && hostBase.size() <= BaseLength && allNameChars(hostBase);
}

std::string extensionOf(std::string_view hostExtension) {
    if (hostExtension.empty()) return {};
    if (hostExtension.size() <= ExtensionLength && allNameChars(hostExtension)) return upper(hostExtension);
    return nameChars(hostExtension, AliasExtensionLength) + "~";
}

std::string aliasBase(std::string_view hostBase, unsigned level, unsigned attempt) {
    return AliasBases(hostBase).at(level, attempt);
}

AliasBases::AliasBases(std::string_view hostBase) : base_(hostBase), narrow_(narrowHashOf(hostBase)) {
    for (const char c : hostBase) {
        if (prefixLength_ == AliasPrefixLength) break;
        if (isNameChar(static_cast<unsigned char>(c))) prefix_[prefixLength_++] = upperChar(c);
    }
}

std::string_view AliasBases::prefix(unsigned level) const {
    if (level > MaxAliasLevel) level = MaxAliasLevel;
    const std::size_t limit = AliasPrefixLength - level;
    return {prefix_, prefixLength_ < limit ? prefixLength_ : limit};
}

std::string AliasBases::at(unsigned level, unsigned attempt) {
    if (level > MaxAliasLevel) level = MaxAliasLevel;
    std::string alias(prefix(level));
    alias.push_back('~');
    if (level == 0) {
        // The first level's hashes are the ones aliases have always had.
        alias += base36(narrowHash(narrow_, attempt) % power36(HashLength), HashLength);
    } else {
        if (!wideKnown_) {
            wide_ = wideHashOf(base_);
            wideKnown_ = true;
        }
        const std::size_t digits = HashLength + level;
        alias += base36(wideHash(wide_, level, attempt) % power36(digits), digits);
    }
    return alias;
}

std::string naturalDosName(std::string_view hostName) {
    const std::string_view base = hostBase(hostName);
    std::string name = isValidBase(base) ? upper(base) : aliasBase(base, 0, 0);
    const std::string ext = extensionOf(hostExtension(hostName));
    if (!ext.empty()) name += "." + ext;
    return name;
}

std::string_view dosBase(std::string_view dosName) { return dosName.substr(0, dosName.find('.')); }

std::string_view dosExtension(std::string_view dosName) {
    const std::size_t dot = dosName.find('.');
    return dot == std::string_view::npos ? std::string_view{} : dosName.substr(dot + 1);
}

std::string_view trimmedDosName(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (!name.empty() && name.back() == '.' && name.find_first_not_of('.') != std::string_view::npos)
        name.remove_suffix(1);
    return name;
}

std::string canonicalDosName(std::string_view name) { return upper(trimmedDosName(name)); }

}  // namespace platform::dosnames
