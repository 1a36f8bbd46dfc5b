#include "platform/presentation/services.hpp"

#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/pc/runtime.hpp"
#include "platform/presentation/presentation.hpp"

namespace platform {

std::uint8_t readKey() {
    checkBreak();
    presentation().keyRead();
    while (!keyboard().hasKey()) {
        presentation().waitForKey();
        checkBreak();
    }
    return keyboard().pop();
}

bool keyPressed() {
    checkBreak();
    if (!keyboard().hasKey()) presentation().pollKeys();
    return keyboard().hasKey();
}

namespace {

// Takes the last character off the screen. A line longer than the row wrapped: at
// column 1 its last character stands in column 80 of the row above.
void eraseLastCharacter(Console& con) {
    if (con.whereX() > 1 || con.whereY() == 1) {
        con.write("\b \b");
        return;
    }
    const int above = con.whereY() - 1;
    con.gotoXY(Columns, above);
    con.write(' ');  // the cursor wraps back down one row; the row above never scrolls
    con.gotoXY(Columns, above);
}

}  // namespace

void readLine(ShortString<255>& line) {
    Console& con = console();
    // What the storage held before: a character taken back gives its place back to it,
    // so that only typed characters ever stand in the line (callers fill it first).
    const ShortString<255> before = line;
    auto takeBack = [&] {
        --line.length;
        line.chars[line.length] = before.chars[line.length];
        eraseLastCharacter(con);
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
        if (key == EscKey) {
            while (line.length > 0) takeBack();
            continue;
        }
        if (key < 32) continue;
        if (line.length >= LineInputLimit) continue;
        line.append(static_cast<char>(key));
        con.write(static_cast<char>(key));
    }
}

void delay(int milliseconds) { presentation().delay(milliseconds); }

void waitRetrace() { presentation().waitRetrace(); }

void beforeDeviceOutput() { presentation().deviceOutput(); }

void waitForDevice(int fd, int milliseconds) { presentation().waitForDevice(fd, milliseconds); }

bool standardOutputIsDevice() { return presentation().standardOutputIsDevice(); }

void suspendForChild() { presentation().suspend(); }
void resumeAfterChild() { presentation().resume(); }

}  // namespace platform
