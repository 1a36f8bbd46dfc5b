// Enter, D and Backspace: view (and print), edit and erase the selected map's
// description file.
#include "descriptions.hpp"

#include <memory>
#include <new>
#include <string_view>

#include "catalogue.hpp"
#include "commandloop.hpp"
#include "commands.hpp"
#include "confirmation.hpp"
#include "mainscreen.hpp"
#include "platform/dos/dosdir.hpp"
#include "platform/dos/dosexec.hpp"
#include "platform/dos/dosfile.hpp"
#include "platform/dos/textfile.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/pc/runtime.hpp"
#include "platform/presentation/services.hpp"

namespace {

constexpr std::string_view TemplateFileName = "TEMPLATE.TXT";
constexpr std::size_t TemplateLineCapacity = 255;
constexpr std::uint8_t ViewerAttr = 31;      // white on blue
constexpr std::uint8_t ViewerHelpAttr = 30;  // yellow on blue
constexpr int ViewerRows = 24;
using platform::EscKey;
constexpr int HeapExhausted = 203;

MapEntry& selectedEntry() { return catalogue.entries[catalogue.selected]; }

ShortString<255> descriptionFileName() { return entryFileName(selectedEntry(), ".TXT"); }

// The program's one heap allocation, held only while the viewer is open; a failure
// ends the program with the heap's error number.
std::unique_ptr<ViewerLine[]> allocateLineStore() {
    std::unique_ptr<ViewerLine[]> store(new (std::nothrow) ViewerLine[ViewerSlots]);
    if (!store) platform::runtimeError(HeapExhausted);
    return store;
}

// Reads up to 299 lines, the first one before any test for the end, so that an empty
// file is one empty line. Gives the count; `complete` tells whether the file ended.
// Each line is held as it is shown: one written in UTF-8 through code page 437.
std::uint16_t readDescriptionLines(const ShortString<255>& name, ViewerLine* lines, bool& complete) {
    platform::TextFile file;
    file.assign(name.view());
    file.reset();
    std::uint16_t count = 0;
    do {
        ++count;
        lines[count - 1].assign(file.readTextLine(ViewerLine::capacity).dosText());
        complete = file.eof();
    } while (!complete && count < ViewerLineLimit);
    file.close();
    return count;
}

void warnOfLongFile() {
    platform::Console& con = platform::console();
    con.writeLine("* Description file is longer than 299 lines. This viewer only supports");
    con.writeLine("  this many lines. You will not be able to view the entire description.");
    con.writeLine("Press a key to continue:");
    platform::readKey();
}

void drawViewer(const ViewerLine* lines, std::uint16_t lineCount, std::uint16_t topLine) {
    platform::Console& con = platform::console();
    con.gotoXY(1, 1);
    for (int row = 1; row <= ViewerRows; ++row) {
        const int line = topLine + row - 1;
        if (line <= lineCount) con.write(lines[line - 1].view());
        con.clearToEndOfLine();
        con.writeLine();
    }
    con.setTextAttr(ViewerHelpAttr);
    con.write(" Up/Down - Scroll   Esc - Return to Quorlan   P - Print Description");
    con.setTextAttr(ViewerAttr);
    con.clearToEndOfLine();
}

}  // namespace

void viewDescription() {
    if (!selectedEntry().hasDescription) return;
    platform::Console& con = platform::console();
    const ShortString<255> name = descriptionFileName();
    con.setVideoMode(platform::TextMode);
    auto lines = allocateLineStore();
    con.setTextAttr(ViewerAttr);
    con.clearScreen();

    bool complete = false;
    const std::uint16_t lineCount = readDescriptionLines(name, lines.get(), complete);
    if (lineCount == ViewerLineLimit && !complete) warnOfLongFile();

    std::uint16_t topLine = 1;
    std::uint8_t last = 0;
    do {
        drawViewer(lines.get(), lineCount, topLine);
        last = platform::readKey();
        if (last == 0) {
            last = platform::readKey();
            if (last == platform::scan::Up && topLine > 1) --topLine;
            if (last == platform::scan::Down && topLine < lineCount) ++topLine;
        } else if (upperCaseKey(last) == 'P') {
            printDescription(lines.get(), lineCount);
        }
    } while (last != EscKey);

    con.setVideoMode(platform::TextMode);
    lines.reset();
    restoreMainScreen();
}

void printDescription(const ViewerLine* lines, std::uint16_t lineCount) {
    platform::TextFile printer;
    printer.assign("PRN");
    printer.setPrintTitle(descriptionFileName().view());
    printer.rewrite();
    platform::console().write(" Printing...");
    for (std::uint16_t i = 0; i < lineCount; ++i) printer.writeLine(lines[i].view());
    printer.write('\f');
    printer.writeLine();
    printer.close();
}

void editDescription() {
    platform::Console& con = platform::console();
    MapEntry& entry = selectedEntry();
    const ShortString<255> name = descriptionFileName();
    con.setVideoMode(platform::TextMode);
    con.writeLine(name.view());
    // The flag may be out of date: a file made meanwhile by other means is the user's
    // and is never replaced by the template.
    if (!entry.hasDescription && !fileExists(name.view())) newDescriptionFile(name);

    if (platform::executeProgram(EditorPath.view(), name.view()) != 0) {
        con.writeLine("Could not run editor: Either insufficient memory or could not");
        con.write("find ");
        con.write(EditorPath.view());
        con.writeLine(". Check QUORLAN.CFG to ensure that the filename");
        con.writeLine("is correct.");
        con.write("Press a key:");
        platform::readKey();
    } else {
        entry.hasDescription = 1;
    }
    platform::delay(1000);
    restoreMainScreen();
}

void newDescriptionFile(const ShortString<255>& name) {
    platform::Console& con = platform::console();
    platform::TextFile templateFile;
    int opened = 0;
    {
        platform::IoCheckOff unchecked;
        templateFile.assign(TemplateFileName);
        templateFile.resetRegularFile();  // a device, a pipe or a folder is no template
        opened = platform::ioResult();
    }
    platform::TextFile description;
    description.assign(name.view());
    if (opened != 0) {
        con.writeLine("Could not locate TEMPLATE.TXT. This file contains the default \"form\"");
        con.writeLine("that you wish to follow for your PUD description files. You can create");
        con.writeLine("TEMPLATE.TXT with any text editor. Using blank file for now.");
        con.writeLine("Press a key to continue:");
        platform::readKey();
        description.rewrite();
        description.close();
        return;
    }
    // No one reads the template's text in its copy who could not read the template.
    description.limitReadersTo(templateFile);
    description.rewrite();
    // Line by line as the file holds it: the user's editor gets back the encoding it
    // wrote.
    do {
        description.writeLine(templateFile.readTextLine(TemplateLineCapacity).bytes);
    } while (!templateFile.eof());
    templateFile.close();
    description.close();
}

void eraseDescription() {
    MapEntry& entry = selectedEntry();
    if (!entry.hasDescription) return;
    platform::Console& con = platform::console();
    const ShortString<255> name = descriptionFileName();
    con.setVideoMode(platform::TextMode);
    con.write("Are you sure you wish to erase the PUD description file ");
    con.write(name.view());
    con.write("? (Y/[N])");
    if (answeredYes()) {
        con.write("Erasing..");
        platform::eraseFile(name.view());
        entry.hasDescription = 0;
    }
    restoreMainScreen();
}
