#include "platform/presentation/terminal/graphicsprobe.hpp"

#include <charconv>
#include <vector>

namespace platform {

namespace {

// The numbers of "a;b;c" (empty fields as 0); nothing when anything else is in it.
std::optional<std::vector<int>> parameters(std::string_view text) {
    std::vector<int> values;
    while (true) {
        const std::size_t semicolon = text.find(';');
        const std::string_view field = text.substr(0, semicolon);
        int value = 0;
        if (!field.empty()) {
            const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
            if (error != std::errc{} || end != field.data() + field.size()) return std::nullopt;
        }
        values.push_back(value);
        if (semicolon == std::string_view::npos) return values;
        text.remove_prefix(semicolon + 1);
    }
}

}  // namespace

std::optional<GraphicsProtocol> graphicsProtocolNamed(const char* name) {
    const std::string_view n = name ? name : "";
    if (n == "kitty") return GraphicsProtocol::Kitty;
    if (n == "sixel") return GraphicsProtocol::Sixel;
    if (n == "symbols") return GraphicsProtocol::Symbols;
    return std::nullopt;
}

std::optional<GraphicsProtocol> graphicsProtocolWithoutQuery(const char* forced, const char* tmux) {
    if (const auto named = graphicsProtocolNamed(forced)) return named;
    if (tmux && *tmux) return GraphicsProtocol::Symbols;
    return std::nullopt;
}

void GraphicsProbe::reply(std::string_view s) {
    if (s.starts_with("_G")) {
        // "_Gi=31;OK": the kitty graphics protocol; an error text means it is not usable.
        const std::size_t semicolon = s.find(';');
        if (s.substr(2, semicolon - 2).find("i=31") != std::string_view::npos && semicolon != std::string_view::npos &&
            s.substr(semicolon + 1) == "OK")
            kitty_ = true;
        return;
    }
    if (s.size() < 2 || s[0] != '[') return;
    const char final = s.back();
    std::string_view body = s.substr(1, s.size() - 2);
    if (final == 'c' && body.starts_with('?')) {
        // Primary device attributes: 4 among the features is sixel graphics.
        if (const auto values = parameters(body.substr(1))) {
            for (std::size_t i = 1; i < values->size(); ++i) sixel_ = sixel_ || (*values)[i] == 4;
        }
        complete_ = true;
    } else if (final == 't') {
        if (const auto values = parameters(body);
            values && values->size() == 3 && (*values)[0] == 4 && plausibleScreenPixels((*values)[2], (*values)[1])) {
            pixelHeight_ = (*values)[1];
            pixelWidth_ = (*values)[2];
        }
    } else if (final == 'S' && body.starts_with('?')) {
        // Graphics attributes: item 1 (colour registers), status 0 (success), value.
        if (const auto values = parameters(body.substr(1)); values && values->size() == 3 && (*values)[0] == 1 &&
                                                            (*values)[1] == 0)
            colourRegisters_ = (*values)[2];
    }
}

GraphicsProtocol GraphicsProbe::protocol() const {
    if (kitty_) return GraphicsProtocol::Kitty;
    if (sixel_) return GraphicsProtocol::Sixel;
    return GraphicsProtocol::Symbols;
}

}  // namespace platform
