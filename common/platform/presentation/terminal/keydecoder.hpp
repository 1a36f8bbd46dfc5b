// Bytes typed into an xterm-style terminal turned into PC key codes.
//
// The decoder is fed whatever read() returned, in pieces of any size; a sequence split
// across reads is completed by the next feed. It never looks at a clock: when bytes are
// left pending (an Esc that may begin a sequence, part of a UTF-8 character) the caller
// waits its Esc delay for more and then calls timeout().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct DecodedKey {
    // Refused: typed text that is no DOS text (a character code page 437 lacks, a
    // picture of a control code, bytes that are no UTF-8); the PC beeps at it.
    enum class Kind : std::uint8_t { Plain, Extended, CtrlBreak, Refused };
    Kind kind = Kind::Plain;
    std::uint8_t code = 0;  // the character (Plain) or the scan code (Extended)

    friend bool operator==(const DecodedKey&, const DecodedKey&) = default;
};

class KeyDecoder {
public:
    // Decodes `bytes`; every complete key is appended to `out`.
    void feed(std::string_view bytes, std::vector<DecodedKey>& out);
    // Whether bytes wait for more input before they can be decoded.
    bool pending() const { return state_ != State::Ground; }
    // No more input came within the Esc delay: a lone Esc is the Esc key (Esc and a
    // letter as far as it got: Alt with that letter); anything else pending is dropped.
    void timeout(std::vector<DecodedKey>& out);
    // Sequences that are no key (answers to queries, such as "[?62;4c" or "_Gi=1;OK":
    // the bytes after Esc), in order, as far as they came since the last call. Only the
    // latest few are kept when nobody asks.
    std::vector<std::string> takeReplies() { return std::exchange(replies_, {}); }

private:
    enum class State : std::uint8_t { Ground, Escape, Csi, Ss3, String, StringEscape, Utf8 };

    void ground(std::uint8_t b, std::vector<DecodedKey>& out);
    void escape(std::uint8_t b, std::vector<DecodedKey>& out);
    void sequence(std::uint8_t b, std::vector<DecodedKey>& out);
    void utf8(std::uint8_t b, std::vector<DecodedKey>& out);
    void finishSequence(std::vector<DecodedKey>& out);
    void keepReply();

    State state_ = State::Ground;
    std::string seq_;          // the sequence after Esc, as far as it has come
    char32_t codePoint_ = 0;   // UTF-8 character being assembled
    char32_t utf8Least_ = 0;   // the smallest character of its length (shorter forms are overlong)
    int utf8Left_ = 0;
    std::vector<std::string> replies_;
};

// Decodes a whole byte string as if it were typed in one go and then left alone.
std::vector<DecodedKey> decodeKeys(std::string_view bytes);

}  // namespace platform
