#include "platform/dos/dosnames.hpp"

#include <array>
#include <cstdint>
#include <cstring>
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

// The decimal digits of n, as std::to_string writes them, into `out`; their count.
std::size_t decimal(unsigned n, char (&out)[10]) {
    char reversed[10];
    std::size_t count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    for (std::size_t i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
    return count;
}

// The first level's hash: FNV-1a (32 bits) over the host base, then the salt, which
// continues the same hash.
std::uint32_t narrowHash(std::uint32_t ofBase, unsigned salt) {
    std::uint32_t h = ofBase;
    auto mix = [&h](unsigned char c) { h = (h ^ c) * 16777619u; };
    if (salt != 0) {
        mix('~');
        char digits[10];
        for (std::size_t i = 0, n = decimal(salt, digits); i < n; ++i) mix(static_cast<unsigned char>(digits[i]));
    }
    return h;
}

// The hashes of the levels beyond the first: 64-bit FNV-1a over the base, the level
// and the attempt, wide enough for seven base-36 digits.
std::uint64_t wideHash(std::uint64_t ofBase, unsigned level, unsigned attempt) {
    std::uint64_t h = ofBase;
    auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
    mix('~');
    mix(static_cast<unsigned char>('0' + level));
    char digits[10];
    for (std::size_t i = 0, n = decimal(attempt, digits); i < n; ++i) mix(static_cast<unsigned char>(digits[i]));
    return h;
}

std::uint64_t power36(std::size_t digits) {
    std::uint64_t p = 1;
    for (std::size_t i = 0; i < digits; ++i) p *= 36;
    return p;
}

// `digits` base-36 digits of value, the last one at out[digits - 1].
void base36(std::uint64_t value, std::size_t digits, char* out) {
    static constexpr char Digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (std::size_t i = digits; i-- > 0;) {
        out[i] = Digits[value % 36];
        value /= 36;
    }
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

AliasBases::AliasBases(std::string_view hostBase) {
    // Both hashes over the base in one pass: their steps do not wait for each other.
    std::uint32_t narrow = 2166136261u;
    std::uint64_t wide = 14695981039346656037ull;
    for (const char c : hostBase) {
        const auto byte = static_cast<unsigned char>(c);
        narrow = (narrow ^ byte) * 16777619u;
        wide = (wide ^ byte) * 1099511628211ull;
        if (prefixLength_ < AliasPrefixLength && isNameChar(byte)) prefix_[prefixLength_++] = upperChar(c);
    }
    narrow_ = narrow;
    wide_ = wide;
}

std::string_view AliasBases::prefix(unsigned level) const {
    if (level > MaxAliasLevel) level = MaxAliasLevel;
    const std::size_t limit = AliasPrefixLength - level;
    return {prefix_, prefixLength_ < limit ? prefixLength_ : limit};
}

std::string AliasBases::at(unsigned level, unsigned attempt) const {
    if (level > MaxAliasLevel) level = MaxAliasLevel;
    char alias[BaseLength];
    const std::string_view head = prefix(level);
    std::memcpy(alias, head.data(), head.size());
    alias[head.size()] = '~';
    const std::size_t digits = HashLength + level;
    // The first level's hashes are the ones aliases have always had.
    const std::uint64_t hash = level == 0 ? narrowHash(narrow_, attempt) : wideHash(wide_, level, attempt);
    base36(hash % power36(digits), digits, alias + head.size() + 1);
    return std::string(alias, head.size() + 1 + digits);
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
