// Every host name gets a DOS name of at most 12 characters that is a valid 8.3 name,
// and the same host name always gets the same one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/dosdir.hpp"
#include "platform/dosnames.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string host(reinterpret_cast<const char*>(data), size);
    if (host.find('/') != std::string::npos || host.find('\0') != std::string::npos) return 0;
    const std::string dos = platform::dosNameOf(host);
    if (dos.size() > 12 || !platform::dosnames::isValid83(dos)) std::abort();
    if (dos != platform::dosnames::upper(dos)) std::abort();
    if (platform::dosNameOf(host) != dos) std::abort();
    return 0;
}
