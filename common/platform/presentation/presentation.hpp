// A presentation of the console and keyboard models: shows the model and feeds it keys.
// The programs never ask which presentation runs: they use the platform services
// (platform/presentation/services.hpp), which the presentation answers; the factory in
// platform/program/program.cpp picks one from the environment.
#pragma once

#include "platform/pc/runtime.hpp"

namespace platform {

class Presentation {
public:
    virtual ~Presentation() = default;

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
    // Output to a host device that may hold the program comes next: what the model
    // shows is to be seen first (a frame at most once a retrace).
    virtual void deviceOutput() {}
    // The device `fd` (or, with -1, nothing but the time) holds the program: show the
    // model and block until it takes output, `milliseconds` pass (-1: no limit) or
    // Ctrl-Break is requested; keys typed meanwhile are queued. The default waits on
    // the device alone.
    virtual void waitForDevice(int fd, int milliseconds);
    // The program has ended: show the last state and give the host back what was taken.
    virtual void finish(const ProgramEnd& end) = 0;

    // A child program is about to run: the host's screen and input go back to how the
    // user had them. resume() takes them again and shows the whole model afresh.
    virtual void suspend() {}
    virtual void resume() {}

    // What DOS says of standard output: a character device (the console) or a file.
    virtual bool standardOutputIsDevice() const = 0;
};

// The presentation of this run; before a run starts and after it ends, one that shows
// nothing and has no keys (a key read acts as Ctrl-Break).
Presentation& presentation();
// Makes `presentation` the one in use (nullptr: the do-nothing one again).
void setPresentation(Presentation* presentation);

}  // namespace platform
