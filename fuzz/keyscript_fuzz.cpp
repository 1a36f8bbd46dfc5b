// Key scripts of any text: the parser either rejects the script with its error or
// gives keys that a program can read: Ctrl-Break, one plain code, or 0 and a scan
// code. The same text always parses alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/presentation/headless/keyscript.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<platform::KeyGroup> groups;
    try {
        groups = platform::parseKeyScript(text);
    } catch (const platform::KeyScriptError&) {
        return 0;
    }
    for (const platform::KeyGroup& group : groups) {
        for (const platform::ScriptKey& key : group) {
            if (key.ctrlBreak) {
                if (!key.codes.empty()) std::abort();
            } else if (key.codes.size() == 2) {
                if (key.codes[0] != 0) std::abort();
            } else if (key.codes.size() != 1) {
                std::abort();
            }
        }
    }
    const auto again = platform::parseKeyScript(text);
    if (again.size() != groups.size()) std::abort();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (again[i].size() != groups[i].size()) std::abort();
        for (std::size_t k = 0; k < groups[i].size(); ++k)
            if (again[i][k].ctrlBreak != groups[i][k].ctrlBreak || again[i][k].codes != groups[i][k].codes) std::abort();
    }
    return 0;
}
