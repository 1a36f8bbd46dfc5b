#include "platform/pc/runtime.hpp"

#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"

namespace platform {

namespace {
bool checking = true;
int pending = 0;
}  // namespace

void endProgram(int exitCode, std::string finalMessage) {
    throw ProgramEnd{exitCode, std::move(finalMessage), {}};
}

void runtimeError(int code) {
    const std::string message = "Runtime error " + std::to_string(code);
    // The run-time library writes through DOS, which in mode 13h means the video BIOS:
    // the message is drawn into the picture, in white, whatever the program had set.
    if (console().videoMode() == GraphicsMode) {
        console().setDirectVideo(false);
        console().setTextAttr(15);
    }
    // On a row of its own, so that the message never runs into a file name; that row's
    // text goes with it, for a full screen that is left at the end.
    Console& con = console();
    std::string context;
    if (con.whereX() != 1) {
        if (con.videoMode() == TextMode) {
            for (int col = 1; col < con.whereX(); ++col) context += static_cast<char>(con.charAt(col, con.whereY()));
            context.erase(context.find_last_not_of(' ') + 1);
        }
        con.writeLine();
    }
    con.writeLine(message);
    throw ProgramEnd{code, message, context};
}

IoCheckOff::IoCheckOff() : previous_(checking) { checking = false; }
IoCheckOff::~IoCheckOff() { checking = previous_; }

void checkBreak() {
    if (!breakRequested()) return;
    clearBreak();
    keyboard().clear();
    console().write("^C\r\n");
    endProgram(255, "^C");
}

void ioReport(int code) {
    checkBreak();
    if (code == 0) return;
    if (checking) runtimeError(code);
    if (pending == 0) pending = code;
}

int ioResult() {
    const int code = pending;
    pending = 0;
    return code;
}

void resetRuntime() {
    checking = true;
    pending = 0;
}

}  // namespace platform
