// Bytes typed into a terminal, however read() splits them, decode to the same keys as
// when they come in one piece, and every key is one a program can read: a plain code
// other than 0 (which announces an extended key), an extended key with a scan code,
// or Ctrl-Break. The first input byte chooses where the bytes are split twice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/presentation/terminal/keydecoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto whole = platform::decodeKeys(bytes);
    for (const platform::DecodedKey& key : whole) {
        if (key.kind == platform::DecodedKey::Kind::Plain && key.code == 0) std::abort();
        if (key.kind == platform::DecodedKey::Kind::Extended && key.code == 0) std::abort();
    }

    const std::size_t first = bytes.empty() ? 0 : (data[0] & 0x0F) % (bytes.size() + 1);
    const std::size_t second = first + (bytes.size() - first) * (data[0] >> 4) / 15;
    platform::KeyDecoder split;
    std::vector<platform::DecodedKey> pieces;
    split.feed(bytes.substr(0, first), pieces);
    split.feed(bytes.substr(first, second - first), pieces);
    split.feed(bytes.substr(second), pieces);
    split.timeout(pieces);
    if (pieces != whole) std::abort();
    if (split.pending()) std::abort();
    return 0;
}
