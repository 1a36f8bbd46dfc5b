#include "platform/keyboard.hpp"

#include <atomic>
#include <csignal>

#include "platform/console.hpp"
#include "platform/display/display.hpp"
#include "platform/runtime.hpp"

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
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return 0;
    return codes[letter - 'A'];
}

void requestBreak() { breakFlag = 1; }
bool breakRequested() { return breakFlag != 0; }
void clearBreak() { breakFlag = 0; }

void checkBreak() {
    if (!breakFlag) return;
    breakFlag = 0;
    keyboard().clear();
    console().write("^C\r\n");
    endProgram(255, "^C");
}

std::uint8_t readKey() {
    checkBreak();
    display().keyRead();
    while (!keyboard().hasKey()) {
        display().waitForKey();
        checkBreak();
    }
    return keyboard().pop();
}

bool keyPressed() {
    checkBreak();
    if (!keyboard().hasKey()) display().pollKeys();
    return keyboard().hasKey();
}

void readLine(ShortString<255>& line) {
    Console& con = console();
    // What the storage held before: a character taken back gives its place back to it,
    // so that only typed characters ever stand in the line (callers fill it first).
    const ShortString<255> before = line;
    auto takeBack = [&] {
        --line.length;
        line.chars[line.length] = before.chars[line.length];
        con.write("\b \b");
    };
    line.length = 0;
    for (;;) {
        const std::uint8_t key = readKey();
        if (key == 0) {
            readKey();  // the scan code of an extended key: not taken
            continue;
        }
        if (key == 13) {
            con.write("\r\n");
            return;
        }
        if (key == 8) {
            if (line.length > 0) takeBack();
            continue;
        }
        if (key == 27) {
            while (line.length > 0) takeBack();
            continue;
        }
        if (key < 32) continue;
        if (line.length >= LineInputLimit) continue;
        line.append(static_cast<char>(key));
        con.write(static_cast<char>(key));
    }
}

}  // namespace platform
