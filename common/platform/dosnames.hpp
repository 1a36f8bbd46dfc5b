// The 8.3 name rules the DOS view of the host directory is built on: which host names
// are valid DOS names, how the others are aliased, and how names split into base and
// extension.
#pragma once

#include <string>
#include <string_view>

namespace platform::dosnames {

// A byte DOS allows in a file name: letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool isNameChar(unsigned char c);

// ASCII upper-casing (DOS names hold no other letters).
std::string upper(std::string_view text);

// The host base name: the part before the last dot, where leading dots (".hidden")
// are part of the base and not an extension separator.
std::string_view hostBase(std::string_view hostName);
// The host extension after that dot; empty when there is none.
std::string_view hostExtension(std::string_view hostName);

// A base of 1..8 name characters, optionally a dot and 1..3 name characters.
bool isValid83(std::string_view hostName);

// The alias of a host name: up to four name characters of its base, '~', three
// base-36 characters of a hash of the whole host base, and the first three name
// characters of its extension. A non-zero `salt` gives another hash, for an alias that
// is already taken.
std::string aliasOf(std::string_view hostName, unsigned salt = 0);

// DOS names are always "BASE" or "BASE.EXT".
std::string_view dosBase(std::string_view dosName);
std::string_view dosExtension(std::string_view dosName);

// A DOS name as callers write it, made comparable: trailing blanks (the padding of
// fixed-width fields) and a trailing dot dropped, upper-cased.
std::string canonicalDosName(std::string_view name);

}  // namespace platform::dosnames
