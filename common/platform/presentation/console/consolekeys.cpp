#include "platform/presentation/console/consolekeys.hpp"

#include "platform/charset/cp437.hpp"
#include "platform/pc/keyboard.hpp"

namespace platform {

namespace {

constexpr std::uint8_t ScanShiftTab = 15;
constexpr char16_t CtrlC = 3;

struct ExtendedKey {
    std::uint16_t virtualKey;
    std::uint8_t scanCode;
};

// The keys that give the PC 0 and a scan code, whatever Shift or Ctrl are held (as the
// terminal's keys do). The numeric keypad with NumLock off sends these virtual keys too;
// with it on it sends digits, which come as characters.
constexpr ExtendedKey ExtendedKeys[] = {
    {console_key::Up, scan::Up},       {console_key::Down, scan::Down}, {console_key::Left, scan::Left},
    {console_key::Right, scan::Right}, {console_key::Home, scan::Home}, {console_key::End, scan::End},
    {console_key::Prior, scan::PgUp},  {console_key::Next, scan::PgDn}, {console_key::Insert, scan::Ins},
    {console_key::Delete, scan::Del},
};

constexpr DecodedKey plain(std::uint8_t code) { return {DecodedKey::Kind::Plain, code}; }
constexpr DecodedKey extended(std::uint8_t scanCode) { return {DecodedKey::Kind::Extended, scanCode}; }
constexpr DecodedKey Refused{DecodedKey::Kind::Refused, 0};
constexpr DecodedKey CtrlBreak{DecodedKey::Kind::CtrlBreak, 0};

bool isSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A typed character as DOS text; nothing for the second half of a character beyond the
// Basic Multilingual Plane, whose first half was refused already.
bool character(char16_t c, DecodedKey& key) {
    if (c < 0x80) {
        key = plain(static_cast<std::uint8_t>(c));
        return true;
    }
    if (isLowSurrogate(c)) return false;
    // Only text: the picture of a control code is no control key.
    const int code = isSurrogate(c) ? -1 : dosTextCode(c);
    key = code < 0 ? Refused : plain(static_cast<std::uint8_t>(code));
    return true;
}

// The letter of Alt with a letter key: the virtual key of the letter keys is their
// capital; a console that only says the character (Wine's, from a terminal's Esc
// prefix) gives that.
char altLetter(const ConsoleKeyRecord& r) {
    if (r.virtualKeyCode >= 'A' && r.virtualKeyCode <= 'Z') return static_cast<char>(r.virtualKeyCode);
    if ((r.unicodeChar >= 'a' && r.unicodeChar <= 'z') || (r.unicodeChar >= 'A' && r.unicodeChar <= 'Z'))
        return static_cast<char>(r.unicodeChar);
    return 0;
}

// What one press of the key gives, if anything.
bool keyOf(const ConsoleKeyRecord& r, DecodedKey& key) {
    using namespace console_key;
    const bool alt = (r.controlKeyState & (LeftAlt | RightAlt)) != 0;
    const bool ctrl = (r.controlKeyState & (LeftCtrl | RightCtrl)) != 0;
    const std::uint16_t vk = r.virtualKeyCode;
    if (vk == Cancel || r.unicodeChar == CtrlC) {
        key = CtrlBreak;
        return true;
    }
    for (const ExtendedKey& e : ExtendedKeys) {
        if (e.virtualKey == vk) {
            key = extended(e.scanCode);
            return true;
        }
    }
    if (vk >= F1 && vk <= F10) {
        key = extended(static_cast<std::uint8_t>(scan::F1 + (vk - F1)));
        return true;
    }
    // Right Alt with Ctrl is AltGr, which types characters.
    if (alt && !ctrl) {
        if (const char letter = altLetter(r)) {
            key = extended(altLetterScanCode(letter));
            return true;
        }
        if (r.unicodeChar == 0) return false;
    }
    switch (vk) {
        case Back: key = plain(8); return true;
        case Return: key = plain(13); return true;
        case Escape: key = plain(EscKey); return true;
        case Tab: key = (r.controlKeyState & Shift) ? extended(ScanShiftTab) : plain(9); return true;
        default: break;
    }
    if (r.unicodeChar == 0) return false;  // a modifier alone, or a key the PC lacks
    return character(r.unicodeChar, key);
}

}  // namespace

void translateKey(const ConsoleKeyRecord& record, std::vector<DecodedKey>& out) {
    DecodedKey key;
    if (!record.keyDown) {
        // A character typed as Alt and its code on the numeric keypad comes as Alt is let go.
        if (record.virtualKeyCode == console_key::Menu && record.unicodeChar != 0 && character(record.unicodeChar, key))
            out.push_back(key);
        return;
    }
    if (!keyOf(record, key)) return;
    if (key.kind == DecodedKey::Kind::CtrlBreak) {
        out.push_back(key);  // once: the break is a request, not a key to queue
        return;
    }
    const int times = record.repeatCount > 0 ? record.repeatCount : 1;
    out.insert(out.end(), static_cast<std::size_t>(times), key);
}

}  // namespace platform
