// The plain presentation, for a program whose output is not a terminal: console text
// goes to standard error as UTF-8 (to a Windows console as its characters), with no
// escape sequences; standard output is a file to DOS; there are no keys, so a key read acts as Ctrl-Break, as does Ctrl-C.
#pragma once

#include <memory>

#include "platform/presentation/presentation.hpp"

namespace platform {

std::unique_ptr<Presentation> makePlainPresentation();

}  // namespace platform
