// Description files through the built quorlan: the viewer and its printout, editing
// with a real editor program (a script), new files from the template, erasing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "support/quorlan_session.hpp"

using namespace testing_support;

namespace {

std::string numberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

class Descriptions : public ::testing::Test, protected QuorlanSession {};

TEST_F(Descriptions, WithoutADescriptionFileEnterAndBackspaceChangeNothing) {
    map("RIVERS.PUD");
    ASSERT_EQ(run("Enter Backspace Esc").exitCode, 0);
    // Snapshot 1 is the loading pause; 2, 3 and 4 the key reads of the main screen.
    ASSERT_GE(screenCount(), 4u);
    EXPECT_EQ(cells(3), cells(2));
    EXPECT_EQ(cells(4), cells(2));
    EXPECT_EQ(listName(rows(2), 3), "RIVERS.PUD   ");
}

TEST_F(Descriptions, ViewerShowsTheFileOnBlueWithItsHelpLineAndScrolls) {
    map("RIVERS.PUD");
    const std::string longLine(100, 'x');
    writeFile(folder / "rivers.txt", "First line\r\n" + longLine + "\r\nThird line\nfourth\r\n");
    ASSERT_EQ(run("Enter Up Down Down Down Down Esc Esc").exitCode, 0);

    const std::size_t view = firstShowing("Esc - Return to Quorlan");
    ASSERT_NE(view, 0u);
    const auto shown = rows(view);
    ASSERT_EQ(shown.size(), 25u);
    EXPECT_EQ(shown[0], "First line");
    EXPECT_EQ(shown[1], std::string(79, 'x')) << "the rest of a long line is skipped";
    EXPECT_EQ(shown[2], "Third line");
    EXPECT_EQ(shown[3], "fourth");
    for (std::size_t row = 4; row < 24; ++row) EXPECT_EQ(shown[row], "") << row;
    EXPECT_EQ(shown[24], " Up/Down - Scroll   Esc - Return to Quorlan   P - Print Description");
    const std::string screen = cells(view);
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(static_cast<unsigned char>(screen[160 * (row - 1) + 79 * 2 + 1]), 31);
    EXPECT_EQ(static_cast<unsigned char>(screen[160 * 24 + 1]), 30) << "help line";
    EXPECT_EQ(static_cast<unsigned char>(screen[160 * 24 + 79 * 2 + 1]), 31) << "rest of the help row";

    // Up on the first line does nothing; Down stops when the last line stands alone.
    // Each arrow is two key reads.
    EXPECT_EQ(rows(view + 2)[0], "First line");
    EXPECT_EQ(rows(view + 4)[0], std::string(79, 'x'));
    EXPECT_EQ(rows(view + 8)[0], "fourth");
    EXPECT_EQ(rows(view + 10)[0], "fourth");
    EXPECT_EQ(rows(view + 10)[1], "");

    // Esc goes back to the main screen with the same entry highlighted.
    const std::size_t back = view + 11;
    EXPECT_EQ(rows(back)[0].substr(0, 20), "  Up/Down/PgUp/PgDn=");
    EXPECT_EQ(listMarks(rows(back), 3), "D ");
}

TEST_F(Descriptions, HeldLinesArePrintedWholeWithAFormFeed) {
    map("RIVERS.PUD");
    const std::string cut(79, 'y');
    const struct {
        std::string file;
        std::string keys;
        std::string printout;
        bool warning;
    } cases[] = {
        {"", "p Esc", "\r\n\f\r\n", false},  // an empty file is one empty line
        {"one\ntwo", "P Esc", "one\r\ntwo\r\n\f\r\n", false},
        {cut + "zzz\r\nnext\r\n", "p Esc", cut + "\r\nnext\r\n\f\r\n", false},
        {numberedLines(299), "P Esc", numberedLines(299) + "\f\r\n", false},
        {numberedLines(300), "Space P Esc", numberedLines(299) + "\f\r\n", true},
        {numberedLines(301) + "\x1a" + "after the mark\r\n", "Space P Esc", numberedLines(299) + "\f\r\n", true},
    };
    for (const auto& c : cases) {
        writeFile(folder / "RIVERS.TXT", c.file);
        ASSERT_EQ(run("Enter " + c.keys + " Esc").exitCode, 0) << c.keys;
        EXPECT_EQ(printed(), c.printout) << c.file.substr(0, 20);
        const std::size_t warned = firstShowing("longer than 299 lines");
        EXPECT_EQ(warned != 0, c.warning) << c.file.substr(0, 20);
        if (warned) {
            EXPECT_EQ(rows(warned),
                      (std::vector<std::string>{
                          "* Description file is longer than 299 lines. This viewer only supports",
                          "  this many lines. You will not be able to view the entire description.",
                          "Press a key to continue:"}));
        }
        EXPECT_EQ(firstShowing("Printing"), 0u) << "cleared by the redraw before the next key";
    }
}

// A description typed in a host editor (UTF-8) shows and prints as its characters; an
// old DOS file (code page 437) as before; in a file of both, each line by its own.
TEST_F(Descriptions, EachLineIsShownAndPrintedInItsOwnEncoding) {
    map("RIVERS.PUD");
    writeFile(folder / "RIVERS.TXT",
              "Rivi\xc3\xa8re \xe2\x94\x80 caf\xc3\xa9 \xc2\xbd\r\n"  // UTF-8
              "Rivi\x8are \xc4 caf\x82 \xab\r\n"                  // code page 437
              "\xe4\xb8\xad \xe2\x99\xaa\x07\r\n");                    // no code page form; acts on the screen
    ASSERT_EQ(run("Enter P Esc Esc").exitCode, 0);
    const std::size_t view = firstShowing("Esc - Return to Quorlan");
    ASSERT_NE(view, 0u);
    const auto shown = rows(view);
    EXPECT_EQ(shown[0], "Rivi\xc3\xa8re \xe2\x94\x80 caf\xc3\xa9 \xc2\xbd");
    EXPECT_EQ(shown[1], "Rivi\xc3\xa8re \xe2\x94\x80 caf\xc3\xa9 \xc2\xbd");
    EXPECT_EQ(shown[2], "? ??");
    EXPECT_EQ(printed(), "Rivi\x8are \xc4 caf\x82 \xab\r\nRivi\x8are \xc4 caf\x82 \xab\r\n? ??\r\n\f\r\n");
}

TEST_F(Descriptions, EraseOnlyOnYes) {
    map("RIVERS.PUD");
    const struct {
        const char* keys;
        bool erased;
    } cases[] = {{"y", true}, {"Y", true}, {"Enter", false}, {"N", false}, {"n", false}, {"Space", false}};
    for (const auto& c : cases) {
        writeFile(folder / "RIVERS.TXT", "notes\r\n");
        ASSERT_EQ(run(std::string("Backspace ") + c.keys + " Esc").exitCode, 0) << c.keys;
        EXPECT_EQ(!exists("RIVERS.TXT"), c.erased) << c.keys;
        const std::size_t asked = firstShowing("Are you sure");
        ASSERT_NE(asked, 0u);
        EXPECT_EQ(rows(asked), (std::vector<std::string>{
                                   "Are you sure you wish to erase the PUD description file RIVERS.TXT? (Y/[N])"}));
        EXPECT_EQ(listMarks(rows(asked + 1), 3), c.erased ? "  " : "D ") << c.keys;
    }
    EXPECT_TRUE(exists("RIVERS.PUD"));
}

TEST_F(Descriptions, AnExtendedKeyDeclinesAndLeavesItsScanCodeForTheLoop) {
    map("RIVERS.PUD");
    writeFile(folder / "RIVERS.TXT", "notes\r\n");
    // Ins is 0 and 82; 82 is the letter R in the loop, which reloads.
    ASSERT_EQ(run("Backspace Ins Esc").exitCode, 0);
    EXPECT_TRUE(exists("RIVERS.TXT"));
    EXPECT_NE(firstShowing("Re-loading pud information:"), 0u);
}

TEST_F(Descriptions, ReadOnlyDescriptionFileIsNotErased) {
    map("RIVERS.PUD");
    writeFile(folder / "RIVERS.TXT", "notes\r\n");
    ::chmod((folder / "RIVERS.TXT").c_str(), 0444);
    const auto result = run("Backspace y Esc");
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_TRUE(exists("RIVERS.TXT"));
    EXPECT_NE(finalScreen().find("Runtime error 5"), std::string::npos);
}

class Editing : public Descriptions {
protected:
    // An editor that records its arguments (one per line) in the work folder and adds
    // a line to the file it was given.
    void recordingEditor() {
        editor(script(work / "editor", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                                           (work / "args").string() + "'\necho edited >> \"$1\"\n")
                   .string());
    }
    std::string editorArgs() { return readFile(work / "args"); }
};

TEST_F(Editing, NewFileFromTheTemplateThenTheEditorOnItsHostName) {
    map("rivers.pud");
    recordingEditor();
    const struct {
        std::optional<std::string> templateText;
        std::string made;
    } cases[] = {
        {"Map name:\r\nPlayers:\r\n", "Map name:\r\nPlayers:\r\n"},
        {"unix\nlines", "unix\r\nlines\r\n"},
        {"", "\r\n"},  // an empty template: one empty line
        {std::string(300, 'T') + "\r\nend\r\n", std::string(255, 'T') + "\r\nend\r\n"},
        // As the file holds it, in either encoding, and cut after 255 characters.
        {"Rivi\xc3\xa8re\r\nRivi\x8are\r\n", "Rivi\xc3\xa8re\r\nRivi\x8are\r\n"},
        {repeated("\xc3\xa9", 300) + "\n", repeated("\xc3\xa9", 255) + "\r\n"},
        {std::nullopt, ""},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(folder / "TEMPLATE.TXT");
        std::filesystem::remove(folder / "rivers.txt");
        std::filesystem::remove(work / "args");
        if (c.templateText) writeFile(folder / "TEMPLATE.TXT", *c.templateText);
        ASSERT_EQ(run(c.templateText ? "D Esc" : "D Space Esc").exitCode, 0);
        EXPECT_EQ(file("rivers.txt"), c.made + "edited\n") << "the map's own host base";
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(std::count(names.begin(), names.end(), "rivers.txt"), 1) << "no other spelling beside it";
        EXPECT_EQ(std::count(names.begin(), names.end(), "RIVERS.TXT"), 0);
        EXPECT_EQ(editorArgs(), "rivers.txt\n");
        const std::size_t missing = firstShowing("Could not locate TEMPLATE.TXT");
        EXPECT_EQ(missing != 0, !c.templateText);
        if (missing) {
            EXPECT_EQ(rows(missing),
                      (std::vector<std::string>{
                          "RIVERS.TXT",
                          "Could not locate TEMPLATE.TXT. This file contains the default \"form\"",
                          "that you wish to follow for your PUD description files. You can create",
                          "TEMPLATE.TXT with any text editor. Using blank file for now.",
                          "Press a key to continue:"}));
        }
        // The pause after the editor shows the file name; the main screen then has the mark.
        const std::size_t last = screenCount();
        EXPECT_EQ(rows(last - 1).at(0), "RIVERS.TXT");
        EXPECT_EQ(listMarks(rows(last), 3), "D ");
    }
}

// Only a regular file is a template, and what is made from it is no more readable
// than it: a private template gives a private description.
TEST_F(Editing, ATemplateIsARegularFileAndItsCopyNoMoreReadable) {
    map("rivers.pud");
    recordingEditor();
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        bool isTemplate;
        ::mode_t made;  // under the mask 022
    } cases[] = {
        {"0644", [](const std::filesystem::path& p) { writeFile(p, "Players:\r\n"); }, true, 0644},
        {"0600", [](const std::filesystem::path& p) {
             writeFile(p, "Players:\r\n");
             ::chmod(p.c_str(), 0600);
         }, true, 0600},
        {"/dev/zero", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }, false, 0644},
        {"/dev/urandom", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/urandom", p); }, false, 0644},
        {"a FIFO", [](const std::filesystem::path& p) { ::mkfifo(p.c_str(), 0644); }, false, 0644},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }, false, 0644},
    };
    const ::mode_t before = ::umask(022);
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder / "TEMPLATE.TXT");
        std::filesystem::remove(folder / "rivers.txt");
        c.make(folder / "TEMPLATE.TXT");
        ASSERT_EQ(run(c.isTemplate ? "D Esc" : "D Space Esc").exitCode, 0) << c.what;
        EXPECT_EQ(file("rivers.txt"), std::string(c.isTemplate ? "Players:\r\n" : "") + "edited\n") << c.what;
        EXPECT_EQ(firstShowing("Could not locate TEMPLATE.TXT") != 0, !c.isTemplate) << c.what;
        struct stat st{};
        ASSERT_EQ(::stat((folder / "rivers.txt").c_str(), &st), 0) << c.what;
        EXPECT_EQ(st.st_mode & 07777, c.made) << c.what;
    }
    ::umask(before);
}

TEST_F(Editing, AnExistingFileIsEditedAsItIs) {
    map("rivers.pud");
    writeFile(folder / "TEMPLATE.TXT", "Template\r\n");
    writeFile(folder / "rivers.txt", "My notes\r\n");
    recordingEditor();
    ASSERT_EQ(run("D Esc").exitCode, 0);
    EXPECT_EQ(file("rivers.txt"), "My notes\r\nedited\n");
}

TEST_F(Editing, AFileMadeMeanwhileIsNotReplacedByTheTemplate) {
    // The first editor run makes the other map's description file, whose flag is still
    // clear: D on that map edits the file as it was made.
    map("A.PUD");
    map("B.PUD");
    writeFile(folder / "TEMPLATE.TXT", "Template\r\n");
    editor(script(work / "editor", "echo \"$1\" >> '" + (work / "args").string() +
                                       "'\n[ \"$1\" = A.TXT ] && echo 'made by hand' > B.TXT\nexit 0\n")
               .string());
    ASSERT_EQ(run("D Down D Esc").exitCode, 0);
    EXPECT_EQ(readFile(work / "args"), "A.TXT\nB.TXT\n");
    EXPECT_EQ(file("A.TXT"), "Template\r\n");
    EXPECT_EQ(file("B.TXT"), "made by hand\n");
    const auto main = rows(screenCount());
    EXPECT_EQ(listMarks(main, 3), "D ");
    EXPECT_EQ(listMarks(main, 4), "D ");
}

TEST_F(Editing, AnEditorThatCannotStartLeavesTheFlagClear) {
    map("RIVERS.PUD");
    writeFile(folder / "TEMPLATE.TXT", "Template\r\n");
    editor("/no/such/editor");
    ASSERT_EQ(run("D Space Enter Backspace Esc").exitCode, 0);
    const std::size_t failed = firstShowing("Could not run editor");
    ASSERT_NE(failed, 0u);
    EXPECT_EQ(rows(failed), (std::vector<std::string>{
                                "RIVERS.TXT",
                                "Could not run editor: Either insufficient memory or could not",
                                "find /no/such/editor. Check QUORLAN.CFG to ensure that the filename",
                                "is correct.",
                                "Press a key:"}));
    // After the key, the pause (a snapshot of the same screen), then the main screen.
    EXPECT_EQ(cells(failed + 1), cells(failed));
    EXPECT_EQ(listMarks(rows(failed + 2), 3), "  ");
    // The file was made from the template, but with the flag clear Enter and Backspace
    // do nothing.
    EXPECT_EQ(file("RIVERS.TXT"), "Template\r\n");
    EXPECT_EQ(cells(failed + 3), cells(failed + 2));
    EXPECT_EQ(cells(failed + 4), cells(failed + 2));
}

TEST_F(Editing, AMapNameFullOfShellSyntaxIsOneArgumentAndRunsNothing) {
    const std::string base = "a;b $(touch X) `touch Y`";
    map(base + ".pud", "Tricky");
    writeFile(folder / "TEMPLATE.TXT", "Form\r\n");
    recordingEditor();
    ASSERT_EQ(run("D Enter Esc Esc").exitCode, 0);
    EXPECT_EQ(file(base + ".txt"), "Form\r\nedited\n");
    EXPECT_EQ(editorArgs(), base + ".txt\n");
    const std::size_t view = firstShowing("Esc - Return to Quorlan");
    ASSERT_NE(view, 0u);
    EXPECT_EQ(rows(view)[0], "Form");
    EXPECT_EQ(rows(view)[1], "edited");
    for (const char* made : {"X", "Y"}) {
        EXPECT_FALSE(exists(made)) << made;
        EXPECT_FALSE(std::filesystem::exists(work / made)) << made;
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
    EXPECT_EQ(files, 4u) << "map, description, template, configuration";
}

TEST_F(Editing, ANameLikeAnOptionReachesTheEditorsAsAFile) {
    // "-rf.txt" as it is would be options to most programs.
    map("-rf.pud");
    writeFile(folder / "TEMPLATE.TXT", "Form\r\n");
    recordingEditor();
    script("WAR2EDIT.EXE", "printf '%s\\n' \"$@\" >> '" + (work / "args").string() + "'\n");
    ASSERT_EQ(run("D E Space Esc").exitCode, 0);
    EXPECT_EQ(editorArgs(), "./-rf.txt\n./-rf.pud\n");
    EXPECT_EQ(file("-rf.txt"), "Form\r\nedited\n");
}

TEST_F(Editing, KeysTypedAheadOfTheEditorAreNotTakenForCommands) {
    // Typed together with D, they were meant for the editor: acted on afterwards,
    // Backspace and y would erase the file just edited.
    map("RIVERS.PUD");
    writeFile(folder / "RIVERS.TXT", "notes\r\n");
    recordingEditor();
    ASSERT_EQ(run("D+Backspace+y Esc").exitCode, 0);
    EXPECT_EQ(file("RIVERS.TXT"), "notes\r\nedited\n");
    EXPECT_EQ(firstShowing("Are you sure"), 0u);
}

}  // namespace

// Asked to end while the editor has the terminal, the program tells the editor (which
// may save its work and must give the terminal back) and ends only after it.
TEST_F(Editing, AnEndSignalDuringTheEditorReachesItAndTheProgramEndsAfterIt) {
    map("rivers.pud");
    for (const char* sig : {"TERM", "HUP"}) {
        SCOPED_TRACE(sig);
        const auto log = work / "log";
        std::filesystem::remove(log);
        editor(script(work / "editor", "trap 'kill $!; echo told >> \"" + log.string() + "\"; exit 0' " + sig +
                                           "\nsleep 20 >/dev/null 2>&1 &\nkill -s " + sig +
                                           " $PPID\nwait\necho not told >> \"" + log.string() + "\"\n")
                   .string());
        const auto result = run("D Esc");
        EXPECT_EQ(result.exitCode, 128 + (std::string(sig) == "TERM" ? SIGTERM : SIGHUP));
        EXPECT_EQ(readFile(log), "told\n");
    }
}

// An editor that does not end when told (it asks whether to save, say) is not killed
// with the user's text in it, and does not keep the program from ending either.
TEST_F(Editing, AnEditorThatIgnoresTheEndSignalIsLeftRunningAndTheProgramEnds) {
    map("rivers.pud");
    const auto pidFile = work / "editor.pid";
    editor(script(work / "editor", "exec >/dev/null 2>&1 </dev/null\ntrap '' TERM\necho $$ > \"" +
                                       pidFile.string() + "\"\nkill -s TERM $PPID\nexec sleep 15\n")
               .string());
    const auto result = run("D Esc");
    EXPECT_EQ(result.exitCode, 128 + SIGTERM);
    const pid_t editorPid = static_cast<pid_t>(std::stol(readFile(pidFile)));
    ASSERT_GT(editorPid, 0);
    EXPECT_EQ(::kill(editorPid, 0), 0) << "the editor was ended, or waited for until it ended";
    ::kill(editorPid, SIGKILL);
}
