#include "platform/presentation/terminal/keydecoder.hpp"

#include "platform/charset/cp437.hpp"
#include "platform/pc/keyboard.hpp"

namespace platform {

namespace {

constexpr DecodedKey extended(std::uint8_t scanCode) { return {DecodedKey::Kind::Extended, scanCode}; }
constexpr DecodedKey plain(std::uint8_t code) { return {DecodedKey::Kind::Plain, code}; }
constexpr DecodedKey Refused{DecodedKey::Kind::Refused, 0};

constexpr std::uint8_t ScanCtrlAt = 3;     // Ctrl-@ (Ctrl-Space): 0 is the extended-key prefix
constexpr std::uint8_t ScanShiftTab = 15;

// Every sequence a key sends, as the bytes after Esc with modifier parameters taken
// out ("[1;5A" is looked up as "[A", "[5;2~" as "[5~"). Sequences not listed (mouse
// reports, focus events, answers to queries, keypad keys without a PC meaning) are
// no key: they are kept as replies for whoever asked the terminal something.
struct SequenceKey {
    std::string_view sequence;
    DecodedKey key;
};

constexpr SequenceKey SequenceKeys[] = {
    {"[A", extended(scan::Up)},     {"[B", extended(scan::Down)},   {"[C", extended(scan::Right)},
    {"[D", extended(scan::Left)},   {"OA", extended(scan::Up)},     {"OB", extended(scan::Down)},
    {"OC", extended(scan::Right)},  {"OD", extended(scan::Left)},   {"[H", extended(scan::Home)},
    {"[F", extended(scan::End)},    {"OH", extended(scan::Home)},   {"OF", extended(scan::End)},
    {"[1~", extended(scan::Home)},  {"[4~", extended(scan::End)},   {"[7~", extended(scan::Home)},
    {"[8~", extended(scan::End)},   {"[2~", extended(scan::Ins)},   {"[3~", extended(scan::Del)},
    {"[5~", extended(scan::PgUp)},  {"[6~", extended(scan::PgDn)},  {"OP", extended(59)},
    {"OQ", extended(60)},           {"OR", extended(61)},           {"OS", extended(62)},
    {"[11~", extended(59)},         {"[12~", extended(60)},         {"[13~", extended(61)},
    {"[14~", extended(62)},         {"[15~", extended(63)},         {"[17~", extended(64)},
    {"[18~", extended(65)},         {"[19~", extended(66)},         {"[20~", extended(67)},
    {"[21~", extended(68)},         {"[[A", extended(59)},          {"[[B", extended(60)},
    {"[[C", extended(61)},          {"[[D", extended(62)},          {"[[E", extended(63)},
    {"[Z", extended(ScanShiftTab)}, {"OM", plain(13)},
};

constexpr std::size_t SequenceLimit = 64;  // longer ones are no key: dropped whole
constexpr std::size_t ReplyLimit = 256;    // application command strings kept up to here
constexpr std::size_t RepliesKept = 16;

bool isFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool isParameterByte(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }  // parameters and intermediates

// "[1;5A" -> "[A", "[5;3~" -> "[5~", "O5P" -> "OP": the modifiers do not change the
// PC key (a PC sends the plain code for Shift with these keys too).
std::string withoutModifiers(const std::string& seq) {
    if (seq.size() < 2) return seq;
    const char final = seq.back();
    std::string_view params(seq.data() + 1, seq.size() - 2);
    if (seq[0] == '[' && !params.empty() && params[0] == '[') return seq;  // linux console F1..F5
    const std::size_t semicolon = params.find(';');
    std::string_view first = params.substr(0, semicolon);
    if (final != '~') {
        // Letter keys carry "1" (or nothing) as first parameter; SS3 keys a bare modifier.
        if (seq[0] == 'O' || first == "1" || first.empty()) first = {};
        else return seq;  // a parameter that no key sends: keep it, so the lookup fails
    }
    std::string out(1, seq[0]);
    out += first;
    out += final;
    return out;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<DecodedKey>& out) {
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        switch (state_) {
            case State::Ground: ground(b, out); break;
            case State::Escape: escape(b, out); break;
            case State::Csi:
            case State::Ss3:
            case State::String:
            case State::StringEscape: sequence(b, out); break;
            case State::Utf8: utf8(b, out); break;
        }
    }
}

void KeyDecoder::ground(std::uint8_t b, std::vector<DecodedKey>& out) {
    switch (b) {
        case 0x1B: state_ = State::Escape; return;
        case 3: out.push_back({DecodedKey::Kind::CtrlBreak, 0}); return;
        case 0: out.push_back(extended(ScanCtrlAt)); return;
        case 127:
        case 8: out.push_back(plain(8)); return;
        case 10:
        case 13: out.push_back(plain(13)); return;
        default: break;
    }
    if (b < 0x80) {
        out.push_back(plain(b));
        return;
    }
    if (b >= 0xC2 && b <= 0xDF) {
        utf8Left_ = 1;
        codePoint_ = b & 0x1Fu;
        utf8Least_ = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        utf8Left_ = 2;
        codePoint_ = b & 0x0Fu;
        utf8Least_ = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        utf8Left_ = 3;
        codePoint_ = b & 0x07u;
        utf8Least_ = 0x10000;
    } else {
        out.push_back(Refused);  // not a UTF-8 lead byte
        return;
    }
    state_ = State::Utf8;
}

void KeyDecoder::utf8(std::uint8_t b, std::vector<DecodedKey>& out) {
    if ((b & 0xC0) != 0x80) {
        // The character was cut short: refuse it and take this byte afresh.
        state_ = State::Ground;
        out.push_back(Refused);
        ground(b, out);
        return;
    }
    codePoint_ = (codePoint_ << 6) | (b & 0x3Fu);
    if (--utf8Left_ > 0) return;
    state_ = State::Ground;
    // Only text: the arrow that pictures code 27 is no Esc, the note of 13 no Enter,
    // and neither is an overlong form of the control code itself.
    const bool wellFormed = codePoint_ >= utf8Least_ && codePoint_ <= 0x10FFFF && (codePoint_ < 0xD800 || codePoint_ > 0xDFFF);
    const int code = wellFormed ? dosTextCode(codePoint_) : -1;
    out.push_back(code < 0 ? Refused : plain(static_cast<std::uint8_t>(code)));
}

void KeyDecoder::escape(std::uint8_t b, std::vector<DecodedKey>& out) {
    state_ = State::Escape;
    seq_.clear();
    switch (b) {
        case '[':
            seq_.push_back('[');
            state_ = State::Csi;
            return;
        case 'O':
            seq_.push_back('O');
            state_ = State::Ss3;
            return;
        case ']':  // operating system command
            state_ = State::String;
            return;
        case '_':  // application program command (terminal graphics replies)
            seq_.push_back('_');
            state_ = State::String;
            return;
        case 0x1B:  // Esc pressed twice: the first one is a key of its own
            out.push_back(plain(EscKey));
            return;
        default: break;
    }
    state_ = State::Ground;
    if (b >= 0x20 && b <= 0x7E) {
        // Alt with a key; only the letters have a PC scan code to give.
        if (const std::uint8_t scanCode = altLetterScanCode(static_cast<char>(b))) out.push_back(extended(scanCode));
        return;
    }
    // Esc followed by a control key or non-ASCII text: two keys typed quickly.
    out.push_back(plain(EscKey));
    ground(b, out);
}

void KeyDecoder::sequence(std::uint8_t b, std::vector<DecodedKey>& out) {
    if (state_ == State::String || state_ == State::StringEscape) {
        // Skipped up to BEL or ST (Esc \); Esc with anything else begins a new sequence.
        if (state_ == State::StringEscape) {
            if (b == '\\') {
                state_ = State::Ground;
                keepReply();
            } else {
                escape(b, out);
            }
            return;
        }
        if (b == 7) {
            state_ = State::Ground;
            keepReply();
        } else if (b == 0x18 || b == 0x1A) {
            state_ = State::Ground;  // cancelled
        } else if (b == 0x1B) {
            state_ = State::StringEscape;
        } else if (!seq_.empty() && seq_.size() < ReplyLimit) {
            seq_ += static_cast<char>(b);
        }
        return;
    }
    if (b == 0x1B) {  // a sequence cut short by a new one
        state_ = State::Escape;
        return;
    }
    if (state_ == State::Csi && seq_ == "[" && b == '[') {  // linux console F1..F5: Esc [ [ letter
        seq_ += '[';
        return;
    }
    if (isFinalByte(b)) {
        if (seq_.size() < SequenceLimit) seq_ += static_cast<char>(b);
        else seq_.clear();
        state_ = State::Ground;
        finishSequence(out);
        return;
    }
    if (isParameterByte(b)) {
        if (seq_.size() < SequenceLimit) seq_ += static_cast<char>(b);
        return;
    }
    // A control byte or non-ASCII inside a sequence: the sequence is broken; drop it
    // and take the byte as typed.
    state_ = State::Ground;
    ground(b, out);
}

void KeyDecoder::finishSequence(std::vector<DecodedKey>& out) {
    if (seq_.empty() || seq_.size() >= SequenceLimit) return;
    const std::string key = withoutModifiers(seq_);
    for (const SequenceKey& entry : SequenceKeys) {
        if (entry.sequence == key) {
            out.push_back(entry.key);
            return;
        }
    }
    keepReply();
}

void KeyDecoder::keepReply() {
    if (seq_.empty()) return;  // an operating system command: nobody asks for those
    if (replies_.size() >= RepliesKept) replies_.erase(replies_.begin());
    replies_.push_back(seq_);
    seq_.clear();
}

void KeyDecoder::timeout(std::vector<DecodedKey>& out) {
    if (state_ == State::Escape) out.push_back(plain(EscKey));
    if (state_ == State::Utf8) out.push_back(Refused);
    if (state_ == State::Ss3 && seq_ == "O") out.push_back(extended(altLetterScanCode('O')));
    state_ = State::Ground;
    seq_.clear();
}

std::vector<DecodedKey> decodeKeys(std::string_view bytes) {
    KeyDecoder decoder;
    std::vector<DecodedKey> keys;
    decoder.feed(bytes, keys);
    decoder.timeout(keys);
    return keys;
}

}  // namespace platform
