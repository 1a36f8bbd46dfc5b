#include "platform/presentation/terminal/terminal.hpp"

#include <chrono>
#include <cstdlib>
#include <optional>

#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/presentation/terminal/graphicsprobe.hpp"
#include "platform/presentation/terminal/terminalinput.hpp"
#include "platform/presentation/terminal/terminalscreen.hpp"
#include "platform/presentation/terminal/termstate.hpp"

namespace platform {

namespace {

using Clock = TerminalClock;

// Sets the number of sixel colour registers (xterm as a VT340 starts with 16).
constexpr const char* SixelRegistersFor256 = "\x1b[?1;3;256S";

// The presentation's two parts, the keys and the screen, and when each is asked: the
// screen is shown before every wait for a key, and at most once a retrace meanwhile.
class TerminalPresentation final : public Presentation {
public:
    TerminalPresentation(int input, int output, bool cursorAddressing)
        : settingsFd_(input >= 0 ? input : output),
          outputFd_(output),
          input_(input),
          screen_(output, cursorAddressing) {}
    ~TerminalPresentation() override {
        if (holder_ != Holder::Shell) finish(ProgramEnd{});
    }

    void start() override;
    void waitForKey() override;
    void pollKeys() override;
    void delay(int milliseconds) override;
    void waitRetrace() override;
    void deviceOutput() override { presentAtMostOncePerRetrace(); }
    void waitForDevice(int fd, int milliseconds) override;
    void finish(const ProgramEnd& end) override;
    void suspend() override;
    void resume() override;
    bool standardOutputIsDevice() const override { return true; }

private:
    // Who has the terminal.
    enum class Holder {
        Shell,    // not taken yet, or given back at the end
        Program,  // taken over: raw input, the program's screen
        Child,    // lent to a child program, its settings and screen the user's
    };

    GraphicsChoice chooseGraphics();
    void present();
    void presentAtMostOncePerRetrace();
    // Gives whether `device` (when not -1) can take output.
    bool waitForInput(std::optional<Clock::time_point> deadline, int device = -1);

    // Without a key input the output terminal's settings are the ones to change (its
    // output processing must be off all the same).
    const int settingsFd_;
    const int outputFd_;
    TerminalInput input_;
    TerminalScreen screen_;
    Holder holder_ = Holder::Shell;
    Clock::time_point epoch_{};
    Clock::time_point lastPresent_{};
};

void TerminalPresentation::start() {
    takeTerminal(settingsFd_, outputFd_);
    holder_ = Holder::Program;
    epoch_ = Clock::now();
    screen_.startClock(epoch_);
    console().setStream(&screen_);
}

bool TerminalPresentation::waitForInput(std::optional<Clock::time_point> deadline, int device) {
    const TerminalInput::Woken woken = input_.wait(deadline, device, screen_.holdsKeys());
    for (int i = 0; i < woken.beeps; ++i) screen_.beep();
    return woken.deviceReady;
}

void TerminalPresentation::present() {
    lastPresent_ = Clock::now();
    if (holder_ == Holder::Child) return;
    screen_.present(input_.takeRedraw(), [this] { return chooseGraphics(); });
    if (!screen_.holdsKeys()) input_.deliverHeld();  // the keys held while it was too small
}

void TerminalPresentation::presentAtMostOncePerRetrace() {
    if (input_.redrawDue()) {
        present();
        return;
    }
    if (Clock::now() - lastPresent_ < RetracePeriod) return;
    // A picture that a waiting key is about to change is not worth sending: a held key
    // or keys typed ahead then cost one picture, not one for each.
    if (console().videoMode() == GraphicsMode && keyboard().hasKey()) return;
    present();
}

// Asks the terminal (once, and only where asking is safe) how it can draw mode 13h.
GraphicsChoice TerminalPresentation::chooseGraphics() {
    if (const auto known = graphicsProtocolWithoutQuery(std::getenv("QUORLAN_GRAPHICS"), std::getenv("TMUX"))) {
        // Told to draw sixel, the program cannot know how many colour registers the
        // terminal starts with, so it asks for 256 all the same; told to draw kitty, it
        // cannot know that the terminal edits frames, so it sends whole pictures.
        if (*known == GraphicsProtocol::Sixel) screen_.writeOut(SixelRegistersFor256);
        return {*known};
    }
    GraphicsProbe probe;
    screen_.flush();
    screen_.writeOut(GraphicsProbe::Query);
    // Keys typed meanwhile are queued as usual, in order; only the answers go to the
    // probe. An answer still coming when the patience ends is awaited on, as answer; so
    // is the rest of the answers of a terminal that has begun to answer (a loaded one
    // may take longer over a picture's answer than the patience), up to the same limit.
    const auto deadline = Clock::now() + std::chrono::milliseconds(GraphicsProbe::PatienceMilliseconds);
    const auto lastAnswer = deadline + std::chrono::milliseconds(GraphicsProbe::ReplyRestMilliseconds);
    input_.beginAnswers(probe, lastAnswer);
    const auto until = [&] { return probe.answering() ? lastAnswer : deadline; };
    while (!probe.complete() && Clock::now() < until() && !breakRequested() && !input_.closed())
        waitForInput(until());
    input_.endAnswers();
    const GraphicsProtocol protocol = probe.protocol();
    if (protocol == GraphicsProtocol::Sixel && probe.colourRegisters() > 0 && probe.colourRegisters() < 256)
        screen_.writeOut(SixelRegistersFor256);
    return {protocol, probe.kittyFrameEdits(), probe.pixelWidth(), probe.pixelHeight()};
}

void TerminalPresentation::waitForKey() {
    present();
    if (input_.closed()) {
        requestBreak();  // no key will ever come
        return;
    }
    while (!keyboard().hasKey() && !breakRequested()) {
        waitForInput(std::nullopt);
        if (input_.redrawDue()) present();
    }
}

void TerminalPresentation::pollKeys() {
    presentAtMostOncePerRetrace();
    waitForInput(Clock::now());
}

void TerminalPresentation::delay(int milliseconds) {
    present();
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    // Keys typed meanwhile are queued, as the PC's keyboard buffer keeps them; a
    // Ctrl-Break ends the wait early, since the program acts on it next anyway.
    while (Clock::now() < deadline && !breakRequested()) {
        waitForInput(deadline);
        if (input_.redrawDue()) present();
    }
}

void TerminalPresentation::waitForDevice(int fd, int milliseconds) {
    present();
    std::optional<Clock::time_point> deadline;
    if (milliseconds >= 0) deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (!breakRequested() && (!deadline || Clock::now() < *deadline)) {
        if (waitForInput(deadline, fd)) return;
        if (input_.redrawDue()) present();
    }
}

void TerminalPresentation::waitRetrace() {
    const auto sinceStart = Clock::now() - epoch_;
    const auto next = epoch_ + (sinceStart / RetracePeriod + 1) * RetracePeriod;
    while (Clock::now() < next && !breakRequested()) waitForInput(next);
    presentAtMostOncePerRetrace();
}

void TerminalPresentation::finish(const ProgramEnd& end) {
    if (holder_ == Holder::Shell) return;
    if (holder_ == Holder::Program) screen_.leave(end);
    screen_.discard();
    releaseTerminal();
    console().setStream(nullptr);
    holder_ = Holder::Shell;
}

void TerminalPresentation::suspend() {
    if (holder_ != Holder::Program) return;
    screen_.handToChild();
    lendTerminalSettings();
    holder_ = Holder::Child;
}

void TerminalPresentation::resume() {
    if (holder_ != Holder::Child) return;
    reclaimTerminalSettings();
    holder_ = Holder::Program;
    screen_.takeBackFromChild();
    if (screen_.showing() != TerminalScreen::Showing::Lines) present();
}

}  // namespace

std::unique_ptr<Presentation> makeTerminalPresentation(int inputFd, int outputFd, bool cursorAddressing) {
    return std::make_unique<TerminalPresentation>(inputFd, outputFd, cursorAddressing);
}

}  // namespace platform
