// Small host I/O helpers of the DOS file services.
#pragma once

#include <cstddef>
#include <string>

namespace platform::hostio {

// Writes all of `size` bytes, going on after partial writes and interruptions; false
// when the host refused part of them (errno tells why).
// Opens an existing host file for reading; a directory is refused, as DOS refuses it.
// Gives the descriptor, or the DOS code of the failure negated.
int openExisting(const std::string& hostName);

// Creates or empties a host file for writing. Gives the descriptor, or the DOS code of
// the failure negated.
int createOrEmpty(const std::string& hostName);

bool writeAll(int fd, const char* data, std::size_t size);

}  // namespace platform::hostio
