// The description file beside a map: its viewer's line store and the parts of the
// commands that other commands call.
#pragma once

#include <cstdint>

#include "platform/charset/shortstring.hpp"

// The viewer holds at most this many lines of at most 79 characters, in a store of
// 300 slots of 80 bytes (the last slot never filled).
inline constexpr std::uint16_t ViewerLineLimit = 299;
inline constexpr std::size_t ViewerSlots = 300;
using ViewerLine = ShortString<79>;
static_assert(sizeof(ViewerLine) == 80, "a line slot is one length byte and 79 characters");

// Prints held lines 1..lineCount of the store (slot 1 first) on PRN, then a form feed.
void printDescription(const ViewerLine* lines, std::uint16_t lineCount);

// Makes the description file `name` from TEMPLATE.TXT, or empty (after saying so) when
// there is no template to read.
void newDescriptionFile(const ShortString<255>& name);
