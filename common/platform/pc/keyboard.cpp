#include "platform/pc/keyboard.hpp"

#include <csignal>

#include "platform/charset/asciicase.hpp"

namespace platform {

namespace {
volatile std::sig_atomic_t breakFlag = 0;
}

Keyboard& keyboard() {
    static Keyboard instance;
    return instance;
}

std::uint8_t altLetterScanCode(char letter) {
    // Scan codes of the letter keys, by keyboard row.
    static constexpr std::uint8_t codes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                               49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    letter = upperChar(letter);
    if (letter < 'A' || letter > 'Z') return 0;
    return codes[letter - 'A'];
}

void requestBreak() { breakFlag = 1; }
bool breakRequested() { return breakFlag != 0; }
void clearBreak() { breakFlag = 0; }

}  // namespace platform
