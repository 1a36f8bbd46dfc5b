#include <string>

#include "catalogue.hpp"
#include "platform/charset/cp437.hpp"
#include "platform/dos/textfile.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/runtime.hpp"
#include "platform/presentation/services.hpp"

namespace {

constexpr std::string_view ConfigFileName = "QUORLAN.CFG";
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

void readConfiguration() {
    platform::TextFile config;
    config.assign(ConfigFileName);
    config.reset();
    // The file is the user's as much as the program's: written by hand it is UTF-8 like
    // any host text, and so is what the program writes; bytes that are not UTF-8 come
    // from a DOS editor and are code page 437 already. Read whole before it is made
    // DOS text: in UTF-8 the path's 255 characters may take three bytes each.
    std::string line;
    config.readLine(line, 3 * EditorPath.capacity);
    config.close();
    // Windows editors begin a UTF-8 file with a byte-order mark, which is no path.
    if (line.starts_with(Utf8ByteOrderMark)) line.erase(0, Utf8ByteOrderMark.size());
    EditorPath.assign(platform::storedTextToDos(line));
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
    config.write(platform::dosToHost(EditorPath.view()));
    config.writeLine();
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
