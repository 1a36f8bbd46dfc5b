// The headless presentation: keys from a script, snapshots of the model written to a
// directory at every key read and pause and once at the end. Delays and retraces are
// not waited for. A hang-up, termination or Ctrl-C (SIGINT) ends the run as it would
// without the program's handling, once a file half written under a temporary name is
// gone.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/presentation/headless/keyscript.hpp"
#include "platform/presentation/presentation.hpp"

namespace platform {

class HeadlessPresentation : public Presentation {
public:
    // An absent snapshot directory means no snapshots.
    HeadlessPresentation(std::vector<KeyGroup> script, std::optional<std::filesystem::path> snapshots);

    void start() override;
    void keyRead() override;
    void waitForKey() override;
    void pollKeys() override;
    void delay(int milliseconds) override;
    void waitRetrace() override;
    void finish(const ProgramEnd& end) override;
    // The console is standard output's device: what the program writes is on the screen.
    bool standardOutputIsDevice() const override { return true; }

private:
    void snapshot(const std::string& name);
    void deliverNextGroup();

    std::vector<KeyGroup> script_;
    std::size_t next_ = 0;
    std::optional<std::filesystem::path> snapshots_;
    int sequence_ = 0;
};

// The text snapshot of a screen: 25 lines of 80 glyphs in UTF-8, each ended by LF.
std::string screenText(const std::uint8_t* textMemory);

}  // namespace platform
