// The PC keyboard: a queue of key codes. A plain key is its character; an extended
// key is 0 followed by its scan code. Ctrl-Break is a flag that the next text output
// or key read acts on.
#pragma once

#include <cstdint>
#include <deque>

#include "shortstring.hpp"

namespace platform {

namespace scan {
inline constexpr std::uint8_t F1 = 59, F10 = 68;
inline constexpr std::uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77;
inline constexpr std::uint8_t End = 79, Down = 80, PgDn = 81, Ins = 82, Del = 83;
}  // namespace scan

// Scan code of Alt with a letter 'A'..'Z' (0 for anything else).
std::uint8_t altLetterScanCode(char letter);

class Keyboard {
public:
    void reset() { queue_.clear(); }
    void push(std::uint8_t code) { queue_.push_back(code); }
    void pushExtended(std::uint8_t scanCode) {
        queue_.push_back(0);
        queue_.push_back(scanCode);
    }
    bool hasKey() const { return !queue_.empty(); }
    std::uint8_t pop() {
        const std::uint8_t code = queue_.front();
        queue_.pop_front();
        return code;
    }
    void clear() { queue_.clear(); }

private:
    std::deque<std::uint8_t> queue_;
};

Keyboard& keyboard();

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

// Ctrl-Break. Safe to call from a signal handler.
void requestBreak();
bool breakRequested();
// Acts on a pending Ctrl-Break: drops waiting keys, writes "^C" and a line end, and
// ends the program with exit code 255.
void checkBreak();
void clearBreak();

}  // namespace platform
