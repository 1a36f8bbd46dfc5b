// QUORLAN.CFG of any bytes, read by the manager's start-up in a folder without maps:
// the program ends with code 1 (no maps) and never rewrites the file; the editor path
// is at most 255 characters, and a first line of plain ASCII (after a UTF-8
// byte-order mark, if the file begins with one) is the path exactly, cut at 255.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "catalogue.hpp"
#include "fuzz_folder.hpp"
#include "platform/program/program.hpp"

namespace {

std::string readBack(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The path a first line of printable ASCII gives; false for any other first line.
bool plainPath(std::string_view text, std::string& path) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::size_t end = text.find_first_of("\r\n\x1a");
    const std::string_view line = text.substr(0, end);
    for (const char c : line)
        if (c < 0x20 || c > 0x7E) return false;
    path.assign(line.substr(0, 255));
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::enterPrivateFolder();
    static const bool headless = [] {
        ::setenv("QUORLAN_DISPLAY", "headless", 1);
        ::unsetenv("QUORLAN_KEYS");
        ::unsetenv("QUORLAN_SNAPSHOTS");
        return true;
    }();
    (void)headless;
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzzing::writeWholeFile("QUORLAN.CFG", text.data(), text.size());

    const char* argv[] = {"quorlan"};
    const int code = platform::runProgram({"quorlan", true}, 1, argv, [] {
        resetManagerState();
        startup();
    });
    if (code != 1) std::abort();
    if (readBack("QUORLAN.CFG") != text) std::abort();
    if (EditorPath.size() > 255) std::abort();
    std::string path;
    if (plainPath(text, path) && EditorPath.str() != path) std::abort();
    return 0;
}
