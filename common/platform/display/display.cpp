#include "platform/display/display.hpp"

#include <poll.h>

#include "platform/keyboard.hpp"

namespace platform {

void Display::waitForDevice(int fd, int milliseconds) {
    pollfd out{fd, POLLOUT, 0};
    ::poll(&out, 1, milliseconds);
}

namespace {

class NoDisplay final : public Display {
public:
    void waitForKey() override { requestBreak(); }  // no key ever comes
    void pollKeys() override {}
    void delay(int) override {}
    void waitRetrace() override {}
    void finish(const ProgramEnd&) override {}
    bool standardOutputIsDevice() const override { return true; }
};

NoDisplay none;
Display* current = &none;

}  // namespace

Display& display() { return *current; }
void setDisplay(Display* d) { current = d ? d : &none; }

}  // namespace platform
