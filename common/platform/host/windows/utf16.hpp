// Names cross into the Win32 API as UTF-16; the rest of the program holds them as
// UTF-8, as on a POSIX host.
#pragma once

#include <string>
#include <string_view>

namespace platform::host {

// Bytes that are no UTF-8 become U+FFFD (the Win32 API cannot take them anyway).
std::wstring toUtf16(std::string_view utf8);
// Lone surrogates (which NTFS names may hold) become U+FFFD.
std::string toUtf8(std::wstring_view utf16);

}  // namespace platform::host
