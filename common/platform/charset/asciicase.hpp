// ASCII letter case: the only case that DOS names and the letters of the PC's keys
// know (code page 437's accented letters keep theirs).
#pragma once

namespace platform {

inline char upperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char lowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace platform
