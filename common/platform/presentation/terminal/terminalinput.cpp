#include "platform/presentation/terminal/terminalinput.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/pc/keyboard.hpp"
#include "platform/presentation/terminal/keydelivery.hpp"
#include "platform/presentation/terminal/termstate.hpp"

namespace platform {

namespace {

// The time a lone Esc waits for the rest of a sequence; ESCDELAY (milliseconds) sets it.
int escDelayMilliseconds() {
    constexpr int Default = 25;
    const char* text = std::getenv("ESCDELAY");
    if (!text || !*text) return Default;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 0 || value > 10'000) return Default;
    return static_cast<int>(value);
}

int millisecondsUntil(TerminalInput::Clock::time_point deadline) {
    const auto left = deadline - TerminalInput::Clock::now();
    if (left <= TerminalInput::Clock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

}  // namespace

TerminalInput::TerminalInput(int fd) : fd_(fd), escDelay_(std::chrono::milliseconds(escDelayMilliseconds())) {}

bool TerminalInput::takeRedraw() { return std::exchange(redrawDue_, false); }

void TerminalInput::beginAnswers(GraphicsProbe& probe, Clock::time_point until) {
    probe_ = &probe;
    answerDeadline_ = until;
}

void TerminalInput::endAnswers() {
    probe_ = nullptr;
    if (!decoder_.pending()) answerDeadline_.reset();
}

bool TerminalInput::deliver(bool holdKeys) { return deliverKeys(keys_, holdKeys); }

void TerminalInput::deliverHeld() {
    if (!keys_.empty()) deliver(false);  // held keys are keys the keyboard takes: none is refused
}

bool TerminalInput::read(bool holdKeys) {
    char buffer[512];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
        decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), keys_);
        // Answers to questions: the probe's while it asks, dropped otherwise.
        for (const std::string& reply : decoder_.takeReplies())
            if (probe_) probe_->reply(reply);
        if (!decoder_.pending()) {
            if (!probe_) answerDeadline_.reset();
        } else {
            escDeadline_ = answerDeadline_ ? *answerDeadline_ : Clock::now() + escDelay_;
        }
        return deliver(holdKeys);
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The terminal hung up: no key will ever come, so the program ends as on Ctrl-Break.
        fd_ = -1;
        requestBreak();
    }
    return false;
}

// An Esc that may begin a sequence becomes the Esc key when nothing follows it within
// the Esc delay.
TerminalInput::Woken TerminalInput::wait(std::optional<Clock::time_point> deadline, int device, bool holdKeys) {
    needKeys();
    if (decoder_.pending() && (!deadline || escDeadline_ < *deadline)) deadline = escDeadline_;
    pollfd fds[3] = {{fd_, POLLIN, 0}, {signalWakeDescriptor(), POLLIN, 0}, {device, POLLOUT, 0}};
    const int ready = ::poll(fds, 3, deadline ? millisecondsUntil(*deadline) : -1);
    Woken woken;
    if (ready > 0 && (fds[1].revents & POLLIN)) {
        if (takeSignalEvents().redraw) redrawDue_ = true;
    }
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && read(holdKeys)) ++woken.beeps;
    if (decoder_.pending() && Clock::now() >= escDeadline_) {
        decoder_.timeout(keys_);
        if (!probe_) answerDeadline_.reset();
        if (deliver(holdKeys)) ++woken.beeps;
    }
    // A device that has gone counts as ready: the write that follows tells the failure.
    woken.deviceReady = ready > 0 && device >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP | POLLNVAL)) != 0;
    return woken;
}

}  // namespace platform
