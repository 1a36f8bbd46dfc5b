#include "platform/charset/cp437.hpp"

#include <array>
#include <unordered_map>

namespace platform {

namespace {

constexpr std::array<char32_t, 256> Glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

struct Utf8Table {
    std::array<std::string, 256> text;
    std::unordered_map<char32_t, int> reverse;
    Utf8Table() {
        for (int i = 0; i < 256; ++i) {
            appendUtf8(text[i], Glyphs[i]);
            reverse.emplace(Glyphs[i], i);
        }
        // Typed control characters and plain ASCII map to themselves.
        for (int i = 0; i < 128; ++i) reverse[static_cast<char32_t>(i)] = i;
    }
};

const Utf8Table& utf8Table() {
    static const Utf8Table table;
    return table;
}

}  // namespace

void appendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

char32_t cp437ToUnicode(std::uint8_t code) { return Glyphs[code]; }

std::string_view cp437ToUtf8(std::uint8_t code) { return utf8Table().text[code]; }

namespace {

struct Utf8Form {
    int follow = 0;  // 0: no lead byte of a well-formed character
    char32_t bits = 0;
    char32_t least = 0;  // the smallest character of this length: shorter ones are overlong
};

Utf8Form utf8Form(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return {1, lead & 0x1Fu, 0x80};
    if (lead >= 0xE0 && lead <= 0xEF) return {2, lead & 0x0Fu, 0x800};
    if (lead >= 0xF0 && lead <= 0xF4) return {3, lead & 0x07u, 0x10000};
    return {};
}

bool isContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

bool isWellFormed(char32_t ch, char32_t least) { return ch >= least && ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF); }

// One UTF-8 character from `pos` on, moved past; nothing (and `pos` past one byte) for
// a byte that does not begin a well-formed character (overlong forms, surrogates and
// values beyond U+10FFFF included).
std::optional<char32_t> nextUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<std::uint8_t>(text[pos++]);
    if (lead < 0x80) return lead;
    const Utf8Form form = utf8Form(lead);
    if (form.follow == 0) return std::nullopt;
    char32_t ch = form.bits;
    std::size_t at = pos;
    for (int i = 0; i < form.follow; ++i, ++at) {
        if (at >= text.size() || !isContinuation(static_cast<std::uint8_t>(text[at]))) return std::nullopt;
        ch = (ch << 6) | (static_cast<std::uint8_t>(text[at]) & 0x3Fu);
    }
    if (!isWellFormed(ch, form.least)) return std::nullopt;
    pos = at;
    return ch;
}

bool isUtf8(std::string_view text) {
    Utf8Check check;
    check.add(text);
    return check.valid();
}

// Codes that the console acts on rather than shows.
bool actsOnScreen(int code) { return code == 7 || code == 8 || code == 10 || code == 13; }

}  // namespace

int dosTextCode(char32_t ch) {
    if (ch < 0x80) return static_cast<int>(ch);
    const int code = unicodeToCp437(ch);
    return code >= 0x80 ? code : -1;
}

std::optional<std::string> hostToDosExact(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto ch = nextUtf8(utf8, pos);
        const int code = ch ? dosTextCode(*ch) : -1;
        if (code < 0) return std::nullopt;
        out += static_cast<char>(code);
    }
    return out;
}

std::string hostToDos(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto ch = nextUtf8(utf8, pos);
        const int code = ch ? dosTextCode(*ch) : -1;
        out += code < 0 ? '?' : static_cast<char>(code);
    }
    return out;
}

std::string dosToHost(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (const char c : cp437) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code < 0x80) out += c;
        else out += cp437ToUtf8(code);
    }
    return out;
}

std::string storedTextToDos(std::string_view bytes) {
    return isUtf8(bytes) ? hostToDos(bytes) : std::string(bytes);
}

std::string hostTextToScreen(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto ch = nextUtf8(utf8, pos);
        const int code = ch ? unicodeToCp437(*ch) : -1;
        out += code < 0 || actsOnScreen(code) ? '?' : static_cast<char>(code);
    }
    return out;
}

void Utf8Check::add(std::uint8_t byte) {
    if (broken_) return;
    if (follow_ == 0) {
        if (byte < 0x80) return;
        ascii_ = false;
        const Utf8Form form = utf8Form(byte);
        broken_ = form.follow == 0;
        follow_ = form.follow;
        ch_ = form.bits;
        least_ = form.least;
        return;
    }
    if (!isContinuation(byte)) {
        broken_ = true;
        return;
    }
    ch_ = (ch_ << 6) | (byte & 0x3Fu);
    if (--follow_ == 0 && !isWellFormed(ch_, least_)) broken_ = true;
}

void Utf8Check::add(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size() && !broken_; ++i) {
        // ASCII between characters, most of most text, needs no more than a look.
        if (follow_ == 0 && static_cast<std::uint8_t>(bytes[i]) < 0x80) continue;
        add(static_cast<std::uint8_t>(bytes[i]));
    }
}

int unicodeToCp437(char32_t ch) {
    const auto& reverse = utf8Table().reverse;
    const auto it = reverse.find(ch);
    return it == reverse.end() ? -1 : it->second;
}

}  // namespace platform
