// Key scripts of the headless display.
#include <gtest/gtest.h>

#include <vector>

#include "platform/presentation/headless/keyscript.hpp"

using platform::parseKeyScript;

namespace {

// The codes of a script, groups separated by -1, Ctrl-Break as -2.
std::vector<int> codes(const char* script) {
    std::vector<int> out;
    for (const auto& group : parseKeyScript(script)) {
        if (!out.empty()) out.push_back(-1);
        for (const auto& key : group) {
            if (key.ctrlBreak) out.push_back(-2);
            for (auto c : key.codes) out.push_back(c);
        }
    }
    return out;
}

TEST(KeyScript, TokensGiveTheirPcCodes) {
    const struct {
        const char* script;
        std::vector<int> expected;
    } cases[] = {
        {"Enter Esc Backspace Tab Space", {13, -1, 27, -1, 8, -1, 9, -1, 32}},
        {"Up Down Left Right", {0, 72, -1, 0, 80, -1, 0, 75, -1, 0, 77}},
        {"Home End PgUp PgDn Ins Del", {0, 71, -1, 0, 79, -1, 0, 73, -1, 0, 81, -1, 0, 82, -1, 0, 83}},
        {"F1 F10", {0, 59, -1, 0, 68}},
        {"Alt-A Alt-Z Alt-X", {0, 30, -1, 0, 44, -1, 0, 45}},
        {"y D 1 +", {'y', -1, 'D', -1, '1', -1, '+'}},
        {"\"a b\" \"q\\\"\\\\\"", {'a', ' ', 'b', -1, 'q', '"', '\\'}},
        {"key:0 key:255 ext:59", {0, -1, 255, -1, 0, 59}},
        {"Down+Down+Enter", {0, 80, 0, 80, 13}},
        {"\"ab\"+Enter", {'a', 'b', 13}},
        {"Ctrl-Break", {-2}},
        {"  \n\t", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(codes(c.script), c.expected) << c.script;
}

TEST(KeyScript, BadTokensAreRejectedWithTheirText) {
    for (const char* bad : {"Enterr", "F11", "key:256", "ext:x", "Alt-1", "\"open", "\"\\n\"", "é"}) {
        EXPECT_THROW(parseKeyScript(bad), platform::KeyScriptError) << bad;
    }
}

}  // namespace
