// The editor path crosses from the program's code page 437 to the host's UTF-8: typed
// with an accent in the first-run dialogue, or written by hand into QUORLAN.CFG, it
// starts the editor that the host path names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/quorlan_session.hpp"

using namespace testing_support;

namespace {

class EditorPath : public ::testing::Test, protected QuorlanSession {
protected:
    // An editor in a folder whose name has an accent, recording the file it was given.
    std::string accentedEditor() {
        writeFile(folder / "TEMPLATE.TXT", "Map name:\r\n");
        std::filesystem::create_directories(work / "jos\xc3\xa9" / "bin");
        return script(work / "jos\xc3\xa9" / "bin" / "vi", "echo \"$1\" >> '" + (work / "args").string() + "'\n").string();
    }
};

TEST_F(EditorPath, TypedInTheDialogueItStartsTheEditorItNames) {
    map("rivers.pud");
    const std::string path = accentedEditor();
    std::filesystem::remove(folder / "QUORLAN.CFG");
    ASSERT_EQ(run("\"" + path + "\" Enter D Esc").exitCode, 0);
    EXPECT_EQ(file("QUORLAN.CFG"), path + "\r\n") << "stored as the host path";
    EXPECT_EQ(readFile(work / "args"), "rivers.txt\n") << "the editor ran";
    EXPECT_EQ(firstShowing("Could not run editor"), 0u);
}

TEST_F(EditorPath, WrittenByHandInUtf8ItStartsTheEditorToo) {
    map("rivers.pud");
    const std::string path = accentedEditor();
    // As written by hand, and as a Windows editor saves it: with a byte-order mark.
    for (const std::string& stored : {path, "\xef\xbb\xbf" + path}) {
        std::filesystem::remove(work / "args");
        editor(stored);
        ASSERT_EQ(run("D Esc").exitCode, 0);
        EXPECT_EQ(readFile(work / "args"), "rivers.txt\n");
        EXPECT_EQ(firstShowing("Could not run editor"), 0u);
    }
}

}  // namespace
