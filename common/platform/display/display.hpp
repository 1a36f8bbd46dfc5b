// A presentation of the console and keyboard models: shows the model and feeds it keys.
// The programs never ask which presentation runs; the factory in platform/program.cpp
// picks one from the environment.
#pragma once

#include "platform/runtime.hpp"

namespace platform {

class Display {
public:
    virtual ~Display() = default;

    // Called once the console has been reset, before the program body runs.
    virtual void start() {}
    // A key read begins (whether or not a key is already waiting).
    virtual void keyRead() {}
    // The keyboard queue is empty at a key read: show the model and block until at
    // least one key code is queued or Ctrl-Break is requested.
    virtual void waitForKey() = 0;
    // Key-waiting test with an empty queue: queue what has arrived, without blocking.
    virtual void pollKeys() = 0;
    // Busy wait of the given milliseconds.
    virtual void delay(int milliseconds) = 0;
    // Waits for the start of the next vertical retrace (70 per second).
    virtual void waitRetrace() = 0;
    // The program has ended: show the last state and give the host back what was taken.
    virtual void finish(const ProgramEnd& end) = 0;
};

Display& display();
void setDisplay(Display* display);

}  // namespace platform
