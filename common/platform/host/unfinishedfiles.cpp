#include "platform/host/unfinishedfiles.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/host/hostfiles.hpp"

namespace platform {

namespace {

// A few at a time at most (a listing, a configuration file); the names are kept ready
// in fixed buffers, since a signal handler may neither allocate nor lock.
constexpr int Slots = 8;
constexpr std::size_t NameCapacity = 4096;

struct Slot {
    std::atomic<bool> inUse{false};
    char name[NameCapacity] = {};
};
Slot slots[Slots];
std::atomic<bool> claimed[Slots] = {};

}  // namespace

bool noteUnfinishedFile(const char* hostName) {
    const std::size_t length = std::strlen(hostName);
    if (length == 0 || length >= NameCapacity) return false;
    for (int i = 0; i < Slots; ++i) {
        bool expected = false;
        if (!claimed[i].compare_exchange_strong(expected, true)) continue;
        std::memcpy(slots[i].name, hostName, length + 1);
        slots[i].inUse.store(true);  // the handler sees the whole name or none
        return true;
    }
    return false;
}

void forgetUnfinishedFile(const char* hostName) {
    for (int i = 0; i < Slots; ++i) {
        if (!slots[i].inUse.load() || std::strcmp(slots[i].name, hostName) != 0) continue;
        slots[i].inUse.store(false);
        claimed[i].store(false);
        return;
    }
}

void removeUnfinishedFiles() {
    const int saved = errno;
    for (Slot& slot : slots)
        if (slot.inUse.load()) host::removeQuietly(slot.name);
    errno = saved;
}

}  // namespace platform
