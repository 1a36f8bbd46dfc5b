#include "platform/presentation/plain/plain.hpp"
#include "platform/program/plugins.hpp"

namespace platform {

PresentationPlugins plainOutput() { return {makePlainPresentation, nullptr}; }

}  // namespace platform
