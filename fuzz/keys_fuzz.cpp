// Typed bytes and key scripts never crash their decoders, and decoded keys are always
// PC codes a program can read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/display/keydecoder.hpp"
#include "platform/display/keyscript.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The same bytes fed whole and split at an arbitrary point decode alike.
    const auto whole = platform::decodeKeys(bytes);
    platform::KeyDecoder split;
    std::vector<platform::DecodedKey> pieces;
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    split.feed(bytes.substr(0, cut), pieces);
    split.feed(bytes.substr(cut), pieces);
    split.timeout(pieces);
    if (pieces != whole) std::abort();

    try {
        for (const auto& group : platform::parseKeyScript(bytes))
            for (const auto& key : group)
                if (!key.ctrlBreak && key.codes.empty()) std::abort();
    } catch (const platform::KeyScriptError&) {
    }
    return 0;
}
