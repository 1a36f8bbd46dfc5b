#include "platform/printer/queuetext.hpp"

#include <cstdint>

#include "platform/charset/cp437.hpp"

namespace platform {

void QueueText::convert(std::string_view bytes, std::string& out) {
    for (const char c : bytes) {
        const bool lineEnd = c == '\r' || c == '\n';
        if (afterFormFeed_ && lineEnd) {
            heldLineEnds_ += c;
            continue;
        }
        out += heldLineEnds_;
        heldLineEnds_.clear();
        afterFormFeed_ = c == '\f';
        if (c == 0) {
            out += ' ';
        } else if (lineEnd || c == '\f') {
            out += c;
        } else {
            out += cp437ToUtf8(static_cast<std::uint8_t>(c));
        }
    }
}

}  // namespace platform
