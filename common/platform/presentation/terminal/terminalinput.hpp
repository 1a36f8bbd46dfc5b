// The keys side of the terminal presentation: reads the terminal, turns its bytes into
// PC keys for the keyboard, makes a lone Esc the Esc key once nothing follows it within
// the Esc delay, hands the answers to a question asked of the terminal to whoever
// asked, and notes a hang-up and the signals that call for a redraw (a resize, a
// continue).
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "platform/presentation/terminal/graphicsprobe.hpp"
#include "platform/presentation/terminal/keydecoder.hpp"

namespace platform {

class TerminalInput {
public:
    using Clock = std::chrono::steady_clock;

    // Keys read from `fd`; -1: none will come.
    explicit TerminalInput(int fd);

    // No key will ever come: none was given, or the terminal hung up.
    bool closed() const { return fd_ < 0; }

    struct Woken {
        bool deviceReady = false;  // the device waited for can take output (or has gone)
        int beeps = 0;             // times the keyboard refused a key: a beep each
    };
    // Waits until input or a signal arrives, `device` (when not -1) can take output, or
    // `deadline` (none: no limit) passes, and queues the keys that came in the PC's
    // keyboard. While `holdKeys` they are kept back instead, in order, for
    // deliverHeld(); a Ctrl-Break is taken at once all the same. A hang-up is taken as a
    // Ctrl-Break, since no key will ever come.
    Woken wait(std::optional<Clock::time_point> deadline, int device, bool holdKeys);
    // The keys kept back, to the keyboard.
    void deliverHeld();

    // The window was resized or the program continued since the last takeRedraw().
    bool redrawDue() const { return redrawDue_; }
    bool takeRedraw();

    // Until endAnswers() the terminal's answers go to `probe`; a sequence begun before
    // `until` is awaited as an answer, never cut short into keys by the Esc delay (an
    // answer still coming when endAnswers() is called, too).
    void beginAnswers(GraphicsProbe& probe, Clock::time_point until);
    void endAnswers();

private:
    // Whether a key was refused.
    bool read(bool holdKeys);
    bool deliver(bool holdKeys);

    int fd_;
    KeyDecoder decoder_;
    std::vector<DecodedKey> keys_;  // decoded and not yet in the keyboard
    Clock::duration escDelay_;
    Clock::time_point escDeadline_{};
    GraphicsProbe* probe_ = nullptr;                  // while the terminal is being asked
    std::optional<Clock::time_point> answerDeadline_;  // while a sequence is awaited as an answer
    bool redrawDue_ = false;
};

}  // namespace platform
