// The stored main screen: frame, column headings, help bars and the empty scroll-bar
// track, laid out like text video memory so that one copy shows it.
#pragma once

#include <cstdint>

#include "platform/pc/console.hpp"

// Attributes of the main screen.
inline constexpr std::uint8_t KeyNameAttr = 0x4E;      // yellow on red: key names in the help bars
inline constexpr std::uint8_t HelpTextAttr = 0x4F;     // white on red: the rest of the help bars, the highlight
inline constexpr std::uint8_t FrameAttr = 0x1F;        // white on blue: frame and list area
inline constexpr std::uint8_t PlaceholderAttr = 0x0F;  // white on black: the counter placeholder

// Screen geometry (columns and rows counted from 1).
inline constexpr int ListFirstRow = 3;
inline constexpr int ListLastRow = 23;
inline constexpr int ListRows = ListLastRow - ListFirstRow + 1;  // 21
inline constexpr int ListFirstColumn = 2;
inline constexpr int DescriptionMarkColumn = 77;
inline constexpr int ImageMarkColumn = 78;
inline constexpr int ScrollBarColumn = 79;
inline constexpr int CounterRow = 25;
inline constexpr int CounterColumn = 2;

// Code page 437 characters of the frame and scroll bar.
inline constexpr char HalfToneBlock = '\xB1';
inline constexpr char FullBlock = '\xDB';

extern const platform::TextMemory MainScreenImage;
