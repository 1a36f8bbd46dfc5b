// Key scripts of the headless presentation: white-space separated tokens, each a key name
// (Enter, Esc, Up, F1, Alt-X, Ctrl-Break, ...), a single printable character, a
// quoted "text", key:N or ext:N. Tokens joined by '+' are typed at once.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptKey {
    bool ctrlBreak = false;
    std::vector<std::uint8_t> codes;  // one code, or 0 and a scan code
};

// One group: the keys that arrive together.
using KeyGroup = std::vector<ScriptKey>;

struct KeyScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<KeyGroup> parseKeyScript(std::string_view text);

}  // namespace platform
