#include <string>

#include "catalogue.hpp"
#include "platform/dos/textfile.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/runtime.hpp"
#include "platform/presentation/services.hpp"

namespace {

constexpr std::string_view ConfigFileName = "QUORLAN.CFG";

// The file is the user's as much as the program's: they may write it by hand.
void readConfiguration() {
    platform::TextFile config;
    config.assign(ConfigFileName);
    config.reset();
    EditorPath.assign(config.readStoredLine(EditorPath.capacity));
    config.close();
}

void askForEditor() {
    platform::Console& con = platform::console();
    con.writeLine("QUORLAN.CFG file not found.");
    con.writeLine("Please enter the full path to the text editor you wish to use for editing");
    con.writeLine("PUD description files (ie, C:\\WINDOWS\\NOTEPAD.EXE)");
    con.write(":");
    platform::readLine(EditorPath);
    con.writeLine("Should you want to change this at any time, simply erase QUORLAN.CFG");
    con.writeLine("and rerun this program.");

    platform::TextFile config;
    config.assign(ConfigFileName);
    // Cut short, it would hold no path, or part of one: none is left, so that the
    // next start asks again.
    config.setKeptUnfinished(false);
    config.rewrite();
    config.writeStoredLine(EditorPath.view());
    config.close();
}

}  // namespace

void startup() {
    platform::Console& con = platform::console();
    con.writeLine("Quorlan - WarCraft II PUD catalogue manager");
    if (fileExists(ConfigFileName)) {
        readConfiguration();
    } else {
        askForEditor();
    }
    con.writeLine("Loading Pud info..");
    loadCatalogue();
    if (catalogue.count == 0) {
        endForNoMaps();
    }
}
