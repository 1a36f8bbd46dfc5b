#include "commandloop.hpp"

#include <array>
#include <string>
#include <string_view>

#include "catalogue.hpp"
#include "commands.hpp"
#include "mainscreen.hpp"
#include "platform/charset/asciicase.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/pc/runtime.hpp"
#include "platform/presentation/services.hpp"

namespace {

constexpr std::uint8_t EnterKey = 13;
constexpr std::uint8_t BackspaceKey = 8;
using platform::EscKey;
constexpr std::uint16_t PageStep = 20;

[[noreturn]] void quit() {
    platform::console().setVideoMode(platform::TextMode);
    platform::endProgram(0);
}

struct KeyBinding {
    std::uint8_t code;
    Command command;
};

constexpr std::array<KeyBinding, 10> PlainKeys{{
    {EnterKey, viewDescription},
    {'D', editDescription},
    {BackspaceKey, eraseDescription},
    {'E', runMapEditor},
    {'S', searchCatalogue},
    {'P', printDirectory},
    {'V', showMapPicture},
    {'G', runGraphicalMode},
    {'R', reloadCatalogue},
    {EscKey, quit},
}};

constexpr std::array<KeyBinding, 5> ExtendedKeys{{
    {platform::scan::Up, moveUp},
    {platform::scan::PgUp, pageUp},
    {platform::scan::Down, moveDown},
    {platform::scan::PgDn, pageDown},
    {platform::scan::Del, eraseMapFile},
}};

template <std::size_t N>
Command lookUp(const std::array<KeyBinding, N>& bindings, std::uint8_t code) {
    for (const KeyBinding& binding : bindings)
        if (binding.code == code) return binding.command;
    return nullptr;
}

std::int32_t count() { return catalogue.count; }

}  // namespace

Command plainKeyCommand(std::uint8_t key) { return lookUp(PlainKeys, key); }
Command extendedKeyCommand(std::uint8_t scanCode) { return lookUp(ExtendedKeys, scanCode); }

std::uint8_t upperCaseKey(std::uint8_t key) {
    return static_cast<std::uint8_t>(platform::upperChar(static_cast<char>(key)));
}

void moveUp() {
    if (catalogue.selected > 1) --catalogue.selected;
    if (catalogue.selected < catalogue.top) --catalogue.top;
}

void moveDown() {
    if (static_cast<std::int32_t>(catalogue.selected) < count()) ++catalogue.selected;
    if (static_cast<std::int32_t>(catalogue.top) + PageStep < static_cast<std::int32_t>(catalogue.selected))
        ++catalogue.top;
}

void pageUp() {
    if (catalogue.selected > PageStep) {
        catalogue.selected = static_cast<std::uint16_t>(catalogue.selected - PageStep);
    } else {
        catalogue.selected = 1;
    }
    if (catalogue.selected < catalogue.top) catalogue.top = catalogue.selected;
}

void pageDown() {
    if (static_cast<std::int32_t>(catalogue.selected) < count() - PageStep) {
        catalogue.selected = static_cast<std::uint16_t>(catalogue.selected + PageStep);
    } else {
        catalogue.selected = static_cast<std::uint16_t>(count());
    }
    if (static_cast<std::int32_t>(catalogue.top) + PageStep < static_cast<std::int32_t>(catalogue.selected))
        catalogue.top = static_cast<std::uint16_t>(catalogue.selected - PageStep);
}

void fitSelectionToCatalogue() {
    if (count() < 1) endForNoMaps();
    // Only what the shrunken catalogue forces changes: in an unchanged directory the same
    // entry stays highlighted on the same row.
    if (static_cast<std::int32_t>(catalogue.selected) > count()) catalogue.selected = static_cast<std::uint16_t>(count());
    if (catalogue.selected < 1) catalogue.selected = 1;
    if (catalogue.top > catalogue.selected) catalogue.top = catalogue.selected;
    if (catalogue.top + PageStep < catalogue.selected) catalogue.top = static_cast<std::uint16_t>(catalogue.selected - PageStep);
    if (catalogue.top < 1) catalogue.top = 1;
}

void reloadCatalogue() {
    platform::Console& con = platform::console();
    con.setVideoMode(platform::TextMode);
    con.writeLine("Re-loading pud information:");
    loadCatalogue();
    fitSelectionToCatalogue();
    restoreMainScreen();
}

void readAndActOnKey() {
    const std::uint8_t key = upperCaseKey(platform::readKey());
    const Command command = key == 0 ? extendedKeyCommand(platform::readKey()) : plainKeyCommand(key);
    if (command) command();
}

void commandLoop() {
    platform::console().setVideoMode(platform::TextMode);
    restoreMainScreen();
    catalogue.top = 1;
    catalogue.selected = 1;
    for (;;) {
        drawList();
        readAndActOnKey();
    }
}
