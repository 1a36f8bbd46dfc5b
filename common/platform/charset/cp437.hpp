// Code page 437 glyphs as Unicode: the PC's text-mode character set, all 256 codes,
// each a single-width character (code 0 shows as a blank).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

char32_t cp437ToUnicode(std::uint8_t code);
// The glyph of `code` as UTF-8 (1 to 3 bytes).
std::string_view cp437ToUtf8(std::uint8_t code);
// The code page 437 code of a Unicode character, or -1 when it has none.
int unicodeToCp437(char32_t ch);
void appendUtf8(std::string& out, char32_t ch);

// Text crossing between the host, whose names and paths are UTF-8, and the DOS side,
// whose strings are code page 437. ASCII is the same on both sides; a character beyond
// it crosses when it is one of the code page's codes 128..255. The pictures that the
// PC shows for the control codes 1..31 and 127 are not text: they never become those
// codes, whose bytes act as keys and controls.

// The code of a host character in DOS text, or -1 when it has none.
int dosTextCode(char32_t ch);
// Host text as DOS text; nothing when it is not UTF-8 or holds a character that has no
// code in DOS text.
std::optional<std::string> hostToDosExact(std::string_view utf8);
// Host text as DOS text for showing it: each character without a code, and each byte
// that is not part of a UTF-8 character, becomes '?'.
std::string hostToDos(std::string_view utf8);
// DOS text as host text: ASCII as it is, codes 128..255 as their characters in UTF-8.
std::string dosToHost(std::string_view cp437);
// Text stored in a host file that people write by hand as well as the program: UTF-8
// when it is valid UTF-8 (converted as hostToDos does), else taken as DOS text as it is.
std::string storedTextToDos(std::string_view bytes);

// UTF-8 text (well-formed) as DOS text to be shown: each character by its code page
// code, the pictures of control codes included, and '?' for one that the code page
// lacks or whose code acts on the screen (7, 8, 10 and 13, in any spelling).
std::string hostTextToScreen(std::string_view utf8);

// Whether bytes taken one at a time are well-formed UTF-8, and whether any of them lies
// beyond ASCII: so a line too long to be kept is judged whole all the same.
class Utf8Check {
public:
    void add(std::uint8_t byte);
    void add(std::string_view bytes);
    bool valid() const { return !broken_ && follow_ == 0; }
    bool ascii() const { return ascii_; }

private:
    int follow_ = 0;      // continuation bytes still to come
    char32_t ch_ = 0;     // the character so far
    char32_t least_ = 0;  // the smallest character of its length: a smaller one is overlong
    bool broken_ = false;
    bool ascii_ = true;
};

}  // namespace platform
