#include "platform/presentation/terminal/keydelivery.hpp"

#include "platform/pc/keyboard.hpp"

namespace platform {

bool deliverKeys(std::vector<DecodedKey>& keys, bool hold) {
    bool refused = false;
    std::size_t held = 0;
    for (const DecodedKey& key : keys) {
        switch (key.kind) {
            case DecodedKey::Kind::Plain:
            case DecodedKey::Kind::Extended:
                if (hold) keys[held++] = key;
                else if (key.kind == DecodedKey::Kind::Plain) keyboard().push(key.code);
                else keyboard().pushExtended(key.code);
                break;
            case DecodedKey::Kind::CtrlBreak: requestBreak(); break;
            case DecodedKey::Kind::Refused: refused = true; break;
        }
    }
    keys.resize(held);
    return refused;
}

}  // namespace platform
