// The PC keyboard: a queue of key codes. A plain key is its character; an extended
// key is 0 followed by its scan code. Ctrl-Break is a flag that the run-time check
// (platform/pc/runtime.hpp) acts on; key reads are platform services
// (platform/presentation/services.hpp).
#pragma once

#include <cstdint>
#include <deque>

namespace platform {

// The code of the Esc key.
inline constexpr std::uint8_t EscKey = 27;

namespace scan {
inline constexpr std::uint8_t F1 = 59, F10 = 68;
inline constexpr std::uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77;
inline constexpr std::uint8_t End = 79, Down = 80, PgDn = 81, Ins = 82, Del = 83;
}  // namespace scan

// Scan code of Alt with a letter 'A'..'Z' (0 for anything else).
std::uint8_t altLetterScanCode(char letter);

class Keyboard {
public:
    void push(std::uint8_t code) { queue_.push_back(code); }
    void pushExtended(std::uint8_t scanCode) {
        queue_.push_back(0);
        queue_.push_back(scanCode);
    }
    bool hasKey() const { return !queue_.empty(); }
    std::uint8_t pop() {
        const std::uint8_t code = queue_.front();
        queue_.pop_front();
        ++taken_;
        return code;
    }
    void clear() { queue_.clear(); }
    // How many codes the program has taken: what it does after a key may act on a
    // world that changed while it waited.
    std::uint64_t taken() const { return taken_; }

private:
    std::deque<std::uint8_t> queue_;
    std::uint64_t taken_ = 0;
};

Keyboard& keyboard();

// Ctrl-Break. Safe to call from a signal handler.
void requestBreak();
bool breakRequested();
void clearBreak();

}  // namespace platform
