// Line input from the keyboard: what is echoed and what the storage holds afterwards.
#include <gtest/gtest.h>

#include <string>

#include "platform/pc/console.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/presentation/services.hpp"
#include "support/headless_run.hpp"

using namespace testing_support;

namespace {

// Types `keys` into a line whose storage was filled with `fill`: gives the first 40
// characters of the storage, the length, and the echo on row 1.
struct Typed {
    std::string storage;
    std::size_t length = 0;
    std::string echo;
};

Typed typeLine(const std::string& keys, char fill) {
    TempDir folder;
    TempDir snaps;
    Typed typed;
    const auto run = runHeadless(folder.path(), keys, snaps.path() / "run", [&] {
        ShortString<255> line;
        line.chars.fill(fill);
        platform::readLine(line);
        typed.storage.assign(line.chars.data(), 40);
        typed.length = line.length;
        for (int col = 1; col <= 40; ++col) typed.echo += static_cast<char>(platform::console().charAt(col, 1));
        while (!typed.echo.empty() && typed.echo.back() == ' ') typed.echo.pop_back();
    });
    EXPECT_EQ(run.exitCode, 0);
    return typed;
}

TEST(LineInput, TakenBackCharactersLeaveTheFillBytesBehindTheText) {
    const struct {
        const char* keys;
        char fill;
        std::string text;
    } cases[] = {
        {"\"my mapXY\" Backspace Backspace Enter", '\0', "my map"},
        {"\"abc\" Esc \"d\" Enter", ' ', "d"},
        {"\"abc\" Backspace Backspace Backspace Backspace Enter", '\0', ""},
        {"\"ab\" Up key:1 Tab \"c\" Enter", ' ', "abc"},  // extended and control keys are not taken
    };
    for (const auto& c : cases) {
        const Typed typed = typeLine(c.keys, c.fill);
        EXPECT_EQ(typed.length, c.text.size()) << c.keys;
        EXPECT_EQ(typed.storage, c.text + std::string(40 - c.text.size(), c.fill)) << c.keys;
        EXPECT_EQ(typed.echo, c.text) << c.keys;
    }
}

TEST(LineInput, HoldsAtMost126Characters) {
    const Typed typed = typeLine("\"" + std::string(130, 'x') + "\" Backspace \"y\" Enter", '\0');
    EXPECT_EQ(typed.length, 126u);
}

}  // namespace
