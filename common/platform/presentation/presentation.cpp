#include "platform/presentation/presentation.hpp"

#include "platform/host/hostfiles.hpp"
#include "platform/pc/keyboard.hpp"

namespace platform {

void Presentation::waitForDevice(int fd, int milliseconds) {
    host::waitWritable(fd, milliseconds);
}

namespace {

class NoPresentation final : public Presentation {
public:
    void waitForKey() override { requestBreak(); }  // no key ever comes
    void pollKeys() override {}
    void delay(int) override {}
    void waitRetrace() override {}
    void finish(const ProgramEnd&) override {}
    bool standardOutputIsDevice() const override { return true; }
};

NoPresentation none;
Presentation* current = &none;

}  // namespace

Presentation& presentation() { return *current; }
void setPresentation(Presentation* d) { current = d ? d : &none; }

}  // namespace platform
