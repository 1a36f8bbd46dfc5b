// The services a program asks of the PC and DOS beyond files: key reads, line input,
// delays, the retrace, what standard output is, and handing the screen to a child
// program. The running presentation answers them.
#pragma once

#include <cstdint>

#include "platform/charset/shortstring.hpp"

namespace platform {

// Waits for a key and takes one code.
std::uint8_t readKey();
// Whether a key is waiting, without taking it.
bool keyPressed();
// Line input with echo at the cursor: Backspace removes the last character, Esc all of
// them, Enter ends the line and moves to column 1 of the next row; control characters
// and extended keys are not taken; at most 126 characters. Only typed characters are
// stored: what the storage held beyond them (a caller's fill bytes) stays there, also
// where a typed character was taken back.
void readLine(ShortString<255>& line);
inline constexpr int LineInputLimit = 126;

// Waits the given milliseconds (keys typed meanwhile are kept).
void delay(int milliseconds);
// Returns as the next vertical retrace begins, 70 times a second (not waited for in
// headless runs); the presentation shows the frame then.
void waitRetrace();

// Output to a host device that may hold the program (a printer) comes next: the
// screen shows what was written to it (at most once a retrace).
void beforeDeviceOutput();
// The device `fd` holds the program (-1: none in particular, just `milliseconds`):
// shows the screen and waits until it takes output or `milliseconds` pass (-1: no
// limit). Keys typed meanwhile are queued; a Ctrl-Break ends the wait, and the
// caller, seeing breakRequested(), gives up what it was doing so that it is acted on.
void waitForDevice(int fd, int milliseconds = -1);

// Whether standard output is a character device (the console) rather than a file or
// a pipe.
bool standardOutputIsDevice();

// Around a child program: the screen and keyboard are the child's meanwhile; after it
// the whole screen is shown again.
void suspendForChild();
void resumeAfterChild();

}  // namespace platform
