// Win32 failures as the DOS numbers a program sees. The first ones are DOS's own
// (Windows kept them); the rest are mapped as their POSIX counterparts are.
#pragma once

namespace platform::host {

int dosErrorFromWin32(unsigned long error);
// The same for the thread's last error.
int lastDosError();

}  // namespace platform::host
