#include "confirmation.hpp"

#include "commandloop.hpp"
#include "platform/pc/console.hpp"
#include "platform/presentation/services.hpp"

bool answeredYes() {
    const std::uint8_t key = upperCaseKey(platform::readKey());
    platform::console().writeLine();
    return key == 'Y';
}
