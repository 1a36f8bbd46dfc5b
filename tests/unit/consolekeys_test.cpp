// Windows console key records as the PC's key codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/keyboard.hpp"
#include "platform/presentation/console/consolekeys.hpp"

namespace {

using namespace platform;
using namespace platform::console_key;
using Kind = DecodedKey::Kind;

constexpr std::uint32_t Ctrl = LeftCtrl, Alt = LeftAlt, AltGr = RightAlt | LeftCtrl;
constexpr std::uint32_t NumLock = 0x0020, CapsLock = 0x0080, Enhanced = 0x0100;  // never change a key

DecodedKey plain(std::uint8_t c) { return {Kind::Plain, c}; }
DecodedKey extended(std::uint8_t s) { return {Kind::Extended, s}; }
const DecodedKey Refused{Kind::Refused, 0};
const DecodedKey Break{Kind::CtrlBreak, 0};

ConsoleKeyRecord down(std::uint16_t vk, char16_t ch, std::uint32_t state = 0, std::uint16_t repeat = 1) {
    return {true, repeat, vk, ch, state};
}

std::string describe(const std::vector<DecodedKey>& keys) {
    std::string out;
    for (const DecodedKey& k : keys) out += std::to_string(static_cast<int>(k.kind)) + ":" + std::to_string(k.code) + " ";
    return out;
}

TEST(ConsoleKeys, RecordsGiveThePcKeyCodes) {
    const struct {
        const char* what;
        ConsoleKeyRecord record;
        std::vector<DecodedKey> keys;
    } cases[] = {
        // Extended keys: 0 and the PC's scan code, with or without modifiers and NumLock.
        {"Up", down(Up, 0, Enhanced), {extended(scan::Up)}},
        {"Down", down(Down, 0), {extended(scan::Down)}},
        {"Left", down(Left, 0), {extended(scan::Left)}},
        {"Right", down(Right, 0, Enhanced), {extended(scan::Right)}},
        {"Home", down(Home, 0), {extended(scan::Home)}},
        {"End", down(End, 0), {extended(scan::End)}},
        {"PgUp", down(Prior, 0), {extended(scan::PgUp)}},
        {"PgDn", down(Next, 0), {extended(scan::PgDn)}},
        {"Ins", down(Insert, 0), {extended(scan::Ins)}},
        {"Del", down(Delete, 0, Enhanced), {extended(scan::Del)}},
        {"keypad 8 with NumLock off", down(Up, 0), {extended(72)}},
        {"Shift-Down", down(Down, 0, Shift), {extended(80)}},
        {"Ctrl-PgDn", down(Next, 0, Ctrl), {extended(81)}},
        {"F1", down(F1, 0), {extended(59)}},
        {"F5", down(0x74, 0), {extended(63)}},
        {"F10", down(F10, 0), {extended(68)}},
        {"F11 gives the PC nothing", down(0x7A, 0), {}},
        // Alt with letters: their scan codes, whether the console names the key or only
        // the character.
        {"Alt-X", down('X', 'x', Alt), {extended(45)}},
        {"Alt-A", down('A', 0, RightAlt), {extended(30)}},
        {"Alt-p with only the character", down(0, 'p', Alt), {extended(25)}},
        {"Alt alone", down(Menu, 0, Alt), {}},
        {"AltGr-Q types @", down('Q', '@', AltGr), {plain('@')}},
        // Control keys as the PC gives them; Esc at once.
        {"Esc", down(Escape, 0x1B), {plain(27)}},
        {"Esc without a character", down(Escape, 0), {plain(27)}},
        {"Enter", down(Return, '\r'), {plain(13)}},
        {"keypad Enter", down(Return, '\r', Enhanced), {plain(13)}},
        {"Backspace", down(Back, 8), {plain(8)}},
        {"Ctrl-Backspace", down(Back, 0x7F, Ctrl), {plain(8)}},
        {"Tab", down(Tab, '\t'), {plain(9)}},
        {"Shift-Tab", down(Tab, '\t', Shift), {extended(15)}},
        {"Ctrl-A", down('A', 1, Ctrl), {plain(1)}},
        // Ctrl-C and Ctrl-Break are the break, once however long they are held.
        {"Ctrl-C", down('C', 3, Ctrl), {Break}},
        {"Ctrl-C held", down('C', 3, Ctrl, 4), {Break}},
        {"Ctrl-Break", down(Cancel, 0, Ctrl | Enhanced), {Break}},
        // Characters through code page 437; what it lacks is refused (the PC beeps).
        {"a", down('A', 'a'), {plain('a')}},
        {"A with CapsLock", down('A', 'A', CapsLock), {plain('A')}},
        {"keypad 5 with NumLock on", down(0x65, '5', NumLock), {plain('5')}},
        {"e acute", down(0, u'\u00E9'), {plain(0x82)}},
        {"sharp s", down(0, u'\u00DF'), {plain(0xE1)}},
        {"a box-drawing character", down(0, u'\u2554'), {plain(0xC9)}},
        {"the euro sign", down(0, u'\u20AC'), {Refused}},
        {"the picture of code 27 is no Esc", down(0, u'\u2190'), {Refused}},
        {"the picture of code 1", down(0, u'\u263A'), {Refused}},
        {"a character beyond the BMP: its first half refused", down(0, u'\xD83D'), {Refused}},
        {"and its second half nothing", down(0, u'\xDE00'), {}},
        {"held: repeated", down('B', 'b', 0, 3), {plain('b'), plain('b'), plain('b')}},
        {"repeat count 0 counts as once", down(Down, 0, 0, 0), {extended(80)}},
        // Modifiers alone and releases give nothing, except a character typed on the
        // keypad with Alt, which comes as Alt is let go.
        {"Shift alone", down(0x10, 0, Shift), {}},
        {"a release", {false, 1, 'A', 'a', 0}, {}},
        {"Esc released", {false, 1, Escape, 0x1B, 0}, {}},
        {"Alt and keypad 130 let go", {false, 1, Menu, u'\u00E9', 0}, {plain(0x82)}},
        {"Alt and keypad digits", down(0x61, 0, Alt), {}},
    };
    for (const auto& c : cases) {
        std::vector<DecodedKey> keys;
        translateKey(c.record, keys);
        EXPECT_EQ(keys, c.keys) << c.what << ": got " << describe(keys);
    }
}

}  // namespace
