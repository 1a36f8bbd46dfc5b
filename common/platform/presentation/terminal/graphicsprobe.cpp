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

// A kitty graphics reply "_G<keys>;<message>" ("_Gi=31;OK", "_Gi=32,r=1;ENOENT:..."):
// the image id its keys name (0 when none does) and whether the message is OK.
struct KittyReply {
    long id = 0;
    bool ok = false;
};

KittyReply kittyReply(std::string_view s) {
    KittyReply reply;
    const std::size_t semicolon = s.find(';');
    if (semicolon == std::string_view::npos) return reply;
    reply.ok = s.substr(semicolon + 1) == "OK";
    std::string_view keys = s.substr(2, semicolon - 2);
    while (!keys.empty()) {
        const std::size_t comma = keys.find(',');
        const std::string_view key = keys.substr(0, comma);
        if (key.starts_with("i=")) {
            long id = 0;
            const auto [end, error] = std::from_chars(key.data() + 2, key.data() + key.size(), id);
            if (error == std::errc{} && end == key.data() + key.size()) reply.id = id;
        }
        if (comma == std::string_view::npos) break;
        keys.remove_prefix(comma + 1);
    }
    return reply;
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
    answering_ = true;
    if (s.starts_with("_G")) {
        // "_Gi=31;OK": the kitty graphics protocol; "_Gi=32,r=1;OK": the frame edit was
        // made. An error text means that part is not usable.
        const KittyReply answer = kittyReply(s);
        if (answer.ok && answer.id == QueryImageId) kitty_ = true;
        if (answer.ok && answer.id == FrameEditImageId) frameEdits_ = true;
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

KittyFrameEdits GraphicsProbe::kittyFrameEdits() const {
    return kitty_ && frameEdits_ ? KittyFrameEdits::Supported : KittyFrameEdits::Unsupported;
}

GraphicsProtocol GraphicsProbe::protocol() const {
    if (kitty_) return GraphicsProtocol::Kitty;
    if (sixel_) return GraphicsProtocol::Sixel;
    return GraphicsProtocol::Symbols;
}

}  // namespace platform
