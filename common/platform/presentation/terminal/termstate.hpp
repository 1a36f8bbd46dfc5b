// The user's terminal settings and the signals that concern a program that has taken
// the terminal over. Whatever way the program leaves (normal end, SIGTERM, SIGHUP, a
// crash signal, exit()), the settings it found are put back and the screen mode it
// set up is left; a crash or termination signal then takes its usual course.
#pragma once

namespace platform {

// Saves the settings of the terminal on `input` and switches it to raw input: keys one
// by one without echo, no output processing (LF only moves down), Ctrl-C still a
// SIGINT; installs the signal handlers, which write the screen mode bytes to `output`.
// In the background of a shell the settings are left alone until needKeys(). False
// when `input` has no terminal settings (nothing is changed then).
bool takeTerminal(int input, int output);
// Raw input from now on, for reading keys; in the background of a shell the program
// stops here until it is brought to the foreground, as any program that reads keys.
void needKeys();
// Puts the saved settings back, drops input still on its way (terminal replies, keys
// typed ahead) and removes the signal handlers. Does nothing when not taken.
void releaseTerminal();

// For a child program: the saved settings back, or raw again; the handlers stay. Should
// the program end meanwhile, the saved settings are put back and the screen mode's
// leave bytes written all the same.
void lendTerminalSettings();
void reclaimTerminalSettings();

// The bytes that leave the screen mode the program has set up and those that enter it
// again (after SIGCONT); both are written from signal handlers, so they must be string
// literals that outlive the program. Empty strings in line mode.
void setScreenModeBytes(const char* enter, const char* leave);

// Readable whenever a signal arrived that the program should look at (Ctrl-C, resize,
// continue); drained by takeSignalEvents.
int signalWakeDescriptor();
struct SignalEvents {
    bool redraw = false;  // the window size changed or the program was continued
};
SignalEvents takeSignalEvents();

}  // namespace platform
