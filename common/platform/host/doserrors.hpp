// The error numbers a program sees from the DOS services and the run-time library,
// and how host failures map onto them.
#pragma once

namespace platform {

// DOS numbers.
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int NotEnoughMemory = 8;
inline constexpr int BadFormat = 11;
// A directory search that has no further entry.
inline constexpr int NoMoreFiles = 18;

// The run-time library's own numbers.
inline constexpr int ErrorReadPastEnd = 100;
inline constexpr int ErrorDiskWrite = 101;
inline constexpr int ErrorFileNotOpen = 103;
inline constexpr int ErrorNotOpenForInput = 104;
inline constexpr int ErrorNotOpenForOutput = 105;

// Maps a host errno value to the number a program sees (0 for 0).
int dosErrorFromErrno(int err);

}  // namespace platform
