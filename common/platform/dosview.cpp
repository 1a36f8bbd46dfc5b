#include "platform/dosview.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "platform/dosdir.hpp"
#include "platform/dosnames.hpp"

namespace platform::dosview {

namespace {

// What identifies one state of the directory's list of names.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
};

bool sameStamp(const Stamp& a, const Stamp& b) {
    return a.device == b.device && a.inode == b.inode && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec;
}

bool stampOfCurrentDirectory(Stamp& stamp) {
    struct stat st{};
    if (::stat(".", &st) != 0) return false;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
#ifdef __APPLE__
    stamp.modified = st.st_mtimespec;
#else
    stamp.modified = st.st_mtim;
#endif
    return true;
}

std::int64_t nanoseconds(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A directory changed again within one tick of the file system's clock keeps its
// modification time, so a view read that soon after the last change cannot be
// trusted: it is read again until the clock has moved on. Whole-second stamps (no
// nanoseconds) mean a coarse file system clock.
bool stampTrustedAt(const Stamp& stamp, const timespec& readAt) {
    const std::int64_t tick = stamp.modified.tv_nsec != 0 ? 20'000'000 : 2'000'000'000;
    return nanoseconds(readAt) - nanoseconds(stamp.modified) >= tick;
}

std::vector<Entry> readDirectory() {
    std::vector<Entry> entries;
    DIR* dir = ::opendir(".");
    if (dir == nullptr) return entries;
    const int fd = ::dirfd(dir);
    while (const dirent* item = ::readdir(dir)) {
        const std::string_view name = item->d_name;
        if (name == "." || name == "..") continue;
        struct stat st{};
        // Links are followed; a dangling one is no file DOS could show.
        if (::fstatat(fd, item->d_name, &st, 0) != 0) continue;
        Entry entry;
        entry.hostName = name;
        if (S_ISDIR(st.st_mode)) {
            entry.attr = attr::Directory;
        } else if (S_ISREG(st.st_mode)) {
            entry.attr = attr::Archive;
            entry.size = st.st_size;
        } else {
            // Pipes, sockets and devices are not files of a FAT disk (and opening a
            // pipe would wait for a writer).
            continue;
        }
        if ((st.st_mode & S_IWUSR) == 0) entry.attr |= attr::ReadOnly;
        if (name.front() == '.') entry.attr |= attr::Hidden;
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return entries;
}

View build(std::vector<Entry> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.hostName < b.hostName; });
    View view;
    view.entries = std::move(entries);
    const std::size_t count = view.entries.size();

    // Valid 8.3 names first, so that an alias never takes a real name's place; of two
    // host names with one DOS name the first in byte order keeps it.
    std::unordered_map<std::string, std::size_t> taken;
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = view.entries[i];
        entry.dosName.clear();
        if (!dosnames::isValid83(entry.hostName)) continue;
        std::string name = dosnames::upper(entry.hostName);
        if (taken.emplace(name, i).second) entry.dosName = std::move(name);
    }
    // An alias that is taken is hashed again; more tries than there are hash values
    // would mean tens of thousands of names alike, which are left out of the view.
    constexpr unsigned MaxSalt = 36 * 36 * 36 * 4;
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = view.entries[i];
        for (unsigned salt = 0; entry.dosName.empty() && salt < MaxSalt; ++salt) {
            std::string alias = dosnames::aliasOf(entry.hostName, salt);
            if (taken.emplace(alias, i).second) entry.dosName = std::move(alias);
        }
    }
    std::erase_if(view.entries, [](const Entry& entry) { return entry.dosName.empty(); });

    for (std::size_t i = 0; i < view.entries.size(); ++i) {
        const Entry& entry = view.entries[i];
        view.byDosName.emplace(entry.dosName, i);
        view.byHostName.emplace(entry.hostName, i);
        view.byDosBase.emplace(std::string(dosnames::dosBase(entry.dosName)), i);
        view.byUpperBase.emplace(dosnames::upper(dosnames::hostBase(entry.hostName)), i);
    }
    return view;
}

struct Cache {
    bool valid = false;
    bool trusted = false;
    Stamp stamp;
    View view;
};

Cache cache;

const View& readAfresh() {
    timespec readAt{};
    ::clock_gettime(CLOCK_REALTIME, &readAt);
    Stamp stamp;
    const bool stamped = stampOfCurrentDirectory(stamp);
    cache.view = build(readDirectory());
    cache.valid = stamped;
    cache.stamp = stamp;
    cache.trusted = stamped && stampTrustedAt(stamp, readAt);
    return cache.view;
}

}  // namespace

const View& current() {
    if (cache.valid) {
        Stamp now;
        if (cache.trusted && stampOfCurrentDirectory(now) && sameStamp(now, cache.stamp)) return cache.view;
    }
    return readAfresh();
}

const View& rescanned() { return readAfresh(); }

void invalidate() {
    cache.valid = false;
    cache.trusted = false;
}

}  // namespace platform::dosview
