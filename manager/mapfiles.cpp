// Del and E: erase the selected map file, or open it in the game's map editor.
#include <cstddef>
#include <string_view>

#include "catalogue.hpp"
#include "commandloop.hpp"
#include "commands.hpp"
#include "confirmation.hpp"
#include "mainscreen.hpp"
#include "platform/dos/dosexec.hpp"
#include "platform/dos/dosfile.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/runtime.hpp"
#include "platform/presentation/services.hpp"

namespace {

constexpr std::string_view MapEditor = "WAR2EDIT.EXE";
constexpr std::string_view NoMoreMapsMessage = "No more PUDs to manage!";

// Closes the gap the erased entry left, keeping the sort order, and keeps the
// highlight on its row (on the new last entry when the last one went).
void removeSelectedEntry() {
    const std::int32_t count = catalogue.count;
    const std::int32_t selected = catalogue.selected;
    if (selected <= count) {
        for (std::int32_t i = selected; i <= count; ++i)
            catalogue.entries[static_cast<std::size_t>(i)] = catalogue.entries[static_cast<std::size_t>(i + 1)];
    } else {
        --catalogue.selected;
    }
    if (catalogue.selected < catalogue.top) --catalogue.top;
}

}  // namespace

void eraseMapFile() {
    platform::Console& con = platform::console();
    const ShortString<255> name = entryFileName(catalogue.entries[catalogue.selected], ".PUD");
    con.setVideoMode(platform::TextMode);
    con.write("Are you sure you wish to erase the PUD file ");
    con.write(name.view());
    con.write("? (Y/[N])");
    if (!answeredYes()) {
        restoreMainScreen();
        return;
    }
    con.write("Erasing..");
    platform::eraseFile(name.view());
    con.writeLine();
    eraseDescription();

    --catalogue.count;
    if (catalogue.count == 0) {
        con.setVideoMode(platform::TextMode);
        con.writeLine(NoMoreMapsMessage);
        platform::endProgram(0, std::string(NoMoreMapsMessage));
    }
    removeSelectedEntry();
    restoreMainScreen();
}

void runMapEditor() {
    platform::Console& con = platform::console();
    con.setVideoMode(platform::TextMode);
    // The padded name as held; it reaches the editor as the map's host file name.
    if (platform::executeProgram(MapEditor, catalogue.entries[catalogue.selected].name.view()) != 0) {
        con.writeLine("There was an error trying to execute WAR2EDIT.EXE.");
        con.write("Press a key to return to the main program.");
        platform::readKey();
        restoreMainScreen();
        return;
    }
    con.write("Please wait while the map editor loads...");
    platform::delay(2000);
    con.writeLine();
    con.writeLine("When you have quit the map editor, press a key to reload the PUD");
    con.writeLine("information:");
    platform::readKey();
    // The editor may have changed, added or removed map files.
    loadCatalogue();
    fitSelectionToCatalogue();
    restoreMainScreen();
}
