// Code page 437 glyphs as Unicode: the PC's text-mode character set, all 256 codes,
// each a single-width character (code 0 shows as a blank).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

char32_t cp437ToUnicode(std::uint8_t code);
// The glyph of `code` as UTF-8 (1 to 3 bytes).
std::string_view cp437ToUtf8(std::uint8_t code);
// The code page 437 code of a Unicode character, or -1 when it has none.
int unicodeToCp437(char32_t ch);
void appendUtf8(std::string& out, char32_t ch);

}  // namespace platform
