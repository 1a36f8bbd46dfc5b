#include "platform/display/display.hpp"

#include "platform/keyboard.hpp"

namespace platform {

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
