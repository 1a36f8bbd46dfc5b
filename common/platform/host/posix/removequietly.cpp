#include <unistd.h>

#include "platform/host/hostfiles.hpp"

namespace platform::host {

void removeQuietly(const char* hostName) { ::unlink(hostName); }  // async-signal-safe

}  // namespace platform::host
