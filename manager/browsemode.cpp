// G: the graphical browse mode. Names down the left, the selected map's picture at the
// right, the selection moved by the main screen's keys; Esc leaves.
#include <cstdint>

#include "catalogue.hpp"
#include "commandloop.hpp"
#include "commands.hpp"
#include "mainscreen.hpp"
#include "mappicture.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/pc/vga.hpp"
#include "platform/presentation/services.hpp"

namespace {

using platform::EscKey;
constexpr int WindowRows = 21;
constexpr std::uint8_t SelectedColour = 14;
constexpr std::uint8_t NameColour = 15;

// The window's names; each 13-character name covers the one drawn there before. A
// waiting key ends the list after the current entry.
void drawNames() {
    platform::Console& con = platform::console();
    const int top = catalogue.top;
    for (int k = top; k < top + WindowRows; ++k) {
        con.gotoXY(2, k - top + 2);
        con.setTextAttr(k == catalogue.selected ? SelectedColour : NameColour);
        if (k <= catalogue.count) {
            con.write(catalogue.entries[static_cast<std::size_t>(k)].name.view());
            con.writeLine();
        }
        if (platform::keyPressed()) break;
    }
}

void actOnExtendedKey(std::uint8_t scanCode) {
    switch (scanCode) {
        case platform::scan::Up: moveUp(); break;
        case platform::scan::Down: moveDown(); break;
        case platform::scan::PgUp: pageUp(); break;
        case platform::scan::PgDn: pageDown(); break;
        default: break;
    }
}

}  // namespace

void runGraphicalMode() {
    platform::Console& con = platform::console();
    con.setVideoMode(platform::GraphicsMode);
    catalogue.selected = catalogue.top;
    for (;;) {
        con.setDirectVideo(false);
        platform::waitRetrace();
        drawNames();
        drawMapPreview();
        const std::uint8_t key = platform::readKey();
        if (key == EscKey) {
            con.setVideoMode(platform::TextMode);
            restoreMainScreen();
            return;
        }
        if (key == 0) actOnExtendedKey(platform::readKey());
    }
}
