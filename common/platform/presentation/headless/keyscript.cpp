#include "platform/presentation/headless/keyscript.hpp"

#include <cctype>
#include <charconv>
#include <map>

#include "platform/charset/cp437.hpp"
#include "platform/pc/keyboard.hpp"

namespace platform {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

ScriptKey plain(std::uint8_t code) { return ScriptKey{false, {code}}; }
ScriptKey extended(std::uint8_t scanCode) { return ScriptKey{false, {0, scanCode}}; }

int parseNumber(std::string_view digits, std::string_view token) {
    int value = -1;
    const auto* end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, value);
    if (digits.empty() || result.ptr != end || result.ec != std::errc() || value < 0 || value > 255)
        throw KeyScriptError("key script: bad key code in '" + std::string(token) + "'");
    return value;
}

ScriptKey namedKey(std::string_view name) {
    static const std::map<std::string_view, ScriptKey> names = {
        {"Enter", plain(13)},          {"Esc", plain(EscKey)},           {"Backspace", plain(8)},
        {"Tab", plain(9)},             {"Space", plain(32)},         {"Up", extended(scan::Up)},
        {"Down", extended(scan::Down)}, {"Left", extended(scan::Left)}, {"Right", extended(scan::Right)},
        {"Home", extended(scan::Home)}, {"End", extended(scan::End)}, {"PgUp", extended(scan::PgUp)},
        {"PgDn", extended(scan::PgDn)}, {"Ins", extended(scan::Ins)}, {"Del", extended(scan::Del)},
        {"Ctrl-Break", ScriptKey{true, {}}},
    };
    if (const auto it = names.find(name); it != names.end()) return it->second;
    if (name.size() == 1 && static_cast<unsigned char>(name[0]) > 32 && static_cast<unsigned char>(name[0]) < 127)
        return plain(static_cast<std::uint8_t>(name[0]));
    if (name.size() >= 2 && name[0] == 'F') {
        const int n = parseNumber(name.substr(1), name);
        if (n >= 1 && n <= 10) return extended(static_cast<std::uint8_t>(scan::F1 + n - 1));
    }
    if (name.size() == 5 && name.substr(0, 4) == "Alt-") {
        if (const std::uint8_t code = altLetterScanCode(name[4]); code != 0 && std::isupper(static_cast<unsigned char>(name[4])))
            return extended(code);
    }
    if (name.substr(0, 4) == "key:") return plain(static_cast<std::uint8_t>(parseNumber(name.substr(4), name)));
    if (name.substr(0, 4) == "ext:") return extended(static_cast<std::uint8_t>(parseNumber(name.substr(4), name)));
    throw KeyScriptError("key script: unknown key '" + std::string(name) + "'");
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::vector<KeyGroup> parse() {
        std::vector<KeyGroup> groups;
        for (;;) {
            while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
            if (pos_ >= text_.size()) return groups;
            KeyGroup group;
            for (;;) {
                element(group);
                // A '+' directly followed by another token joins it to this group.
                if (pos_ + 1 < text_.size() && text_[pos_] == '+' && !isSpace(text_[pos_ + 1])) {
                    ++pos_;
                    continue;
                }
                break;
            }
            groups.push_back(std::move(group));
        }
    }

private:
    void element(KeyGroup& group) {
        if (text_[pos_] == '"') {
            quoted(group);
            return;
        }
        const std::size_t start = pos_;
        if (text_[pos_] == '+') {
            ++pos_;  // a '+' where a token starts is the plus key itself
        } else {
            while (pos_ < text_.size() && !isSpace(text_[pos_]) && text_[pos_] != '+') ++pos_;
        }
        group.push_back(namedKey(text_.substr(start, pos_ - start)));
    }

    // The text is UTF-8, typed as the terminal's keyboard would type it: each character
    // as its code page 437 code; one without a code is an error, since a script cannot
    // hear the beep that refuses it.
    void quoted(KeyGroup& group) {
        ++pos_;
        std::string text;
        for (;;) {
            if (pos_ >= text_.size()) throw KeyScriptError("key script: unterminated \"text\"");
            char c = text_[pos_++];
            if (c == '"') break;
            if (c == '\\') {
                if (pos_ >= text_.size()) throw KeyScriptError("key script: unterminated \"text\"");
                c = text_[pos_++];
                if (c != '"' && c != '\\') throw KeyScriptError("key script: only \\\" and \\\\ are escapes");
            }
            text += c;
        }
        const auto dosText = hostToDosExact(text);
        if (!dosText) throw KeyScriptError("key script: \"" + text + "\" holds a character that code page 437 text lacks");
        for (const char c : *dosText) group.push_back(plain(static_cast<std::uint8_t>(c)));
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::vector<KeyGroup> parseKeyScript(std::string_view text) { return Parser(text).parse(); }

}  // namespace platform
