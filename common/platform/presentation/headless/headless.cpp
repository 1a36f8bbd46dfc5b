#include "platform/presentation/headless/headless.hpp"

#include <cstdio>
#include <fstream>

#include "platform/charset/cp437.hpp"
#include "platform/host/interrupts.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/presentation/headless/pngwrite.hpp"

namespace platform {

HeadlessPresentation::HeadlessPresentation(std::vector<KeyGroup> script, std::optional<std::filesystem::path> snapshots)
    : script_(std::move(script)), snapshots_(std::move(snapshots)) {}

// Its keys come from the script: a Ctrl-C from outside is no key but a request to end,
// as it was before the program took any signal.
void HeadlessPresentation::start() { host::takeEndingRequests(true); }

void HeadlessPresentation::keyRead() {
    char name[16];
    std::snprintf(name, sizeof name, "%04d", sequence_ + 1);
    snapshot(name);
}

void HeadlessPresentation::deliverNextGroup() {
    if (next_ >= script_.size()) {
        requestBreak();  // the script is used up
        return;
    }
    for (const ScriptKey& key : script_[next_]) {
        if (key.ctrlBreak) requestBreak();
        for (const std::uint8_t code : key.codes) keyboard().push(code);
    }
    ++next_;
}

void HeadlessPresentation::waitForKey() { deliverNextGroup(); }

// A key-waiting test is not a read: only keys already typed are waiting, and the
// script's next group arrives at the next read.
void HeadlessPresentation::pollKeys() {}

void HeadlessPresentation::delay(int) { keyRead(); }

void HeadlessPresentation::waitRetrace() {}

void HeadlessPresentation::finish(const ProgramEnd&) {
    snapshot("final");
    host::releaseEndingRequests();
}

std::string screenText(const std::uint8_t* textMemory) {
    std::string out;
    out.reserve(Rows * (Columns * 3 + 1));
    for (int row = 1; row <= Rows; ++row) {
        for (int col = 1; col <= Columns; ++col) out += cp437ToUtf8(textMemory[cellOffset(col, row)]);
        out += '\n';
    }
    return out;
}

void HeadlessPresentation::snapshot(const std::string& name) {
    if (name != "final") ++sequence_;
    if (!snapshots_) return;
    const Console& con = console();
    const auto base = *snapshots_ / name;
    auto writeFile = [](const std::filesystem::path& path, const void* data, std::size_t size) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    };
    if (con.videoMode() == GraphicsMode) {
        const Frame& frame = vga().frame();
        writeFile(base.string() + ".frame", frame.data(), frame.size());
        const std::string png = pngOfFrame(frame, VgaDefaultPalette);
        writeFile(base.string() + ".png", png.data(), png.size());
        return;
    }
    writeFile(base.string() + ".scr", con.memory().data(), con.memory().size());
    const std::string text = screenText(con.memory().data());
    writeFile(base.string() + ".txt", text.data(), text.size());
}

}  // namespace platform
