// Windows console key records turned into PC key codes. The record carries the fields
// of the console's KEY_EVENT_RECORD that the translation reads, so it is tested without
// windows.h; the adapter copies them over.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/presentation/terminal/keydecoder.hpp"

namespace platform {

struct ConsoleKeyRecord {
    bool keyDown = true;
    std::uint16_t repeatCount = 1;
    std::uint16_t virtualKeyCode = 0;
    char16_t unicodeChar = 0;
    std::uint32_t controlKeyState = 0;
};

// The console's virtual key codes and control key state bits (VK_*, *_PRESSED in
// winuser.h and wincon.h) that the translation reads.
namespace console_key {
inline constexpr std::uint16_t Cancel = 0x03, Back = 0x08, Tab = 0x09, Return = 0x0D, Menu = 0x12, Escape = 0x1B;
inline constexpr std::uint16_t Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24;
inline constexpr std::uint16_t Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E;
inline constexpr std::uint16_t F1 = 0x70, F10 = 0x79;
inline constexpr std::uint32_t RightAlt = 0x0001, LeftAlt = 0x0002, RightCtrl = 0x0004, LeftCtrl = 0x0008,
                               Shift = 0x0010;
}  // namespace console_key

// Appends the PC key codes of one record to `out` (as many times as it repeats): a
// character through code page 437 (Refused when the code page lacks it), an extended
// key as its scan code, Ctrl-C and Ctrl-Break as CtrlBreak. Key releases, and keys
// that give the PC nothing (Shift alone, F11), append nothing.
void translateKey(const ConsoleKeyRecord& record, std::vector<DecodedKey>& out);

}  // namespace platform
