#include <windows.h>

#include "platform/host/hostfiles.hpp"
#include "platform/host/windows/utf16.hpp"

namespace platform::host {

// The console's control handler runs on a thread of its own, so this may allocate.
void removeQuietly(const char* hostName) { ::DeleteFileW(toUtf16(hostName).c_str()); }

}  // namespace platform::host
