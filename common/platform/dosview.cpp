#include "platform/dosview.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include "platform/dosattr.hpp"
#include "platform/dosnames.hpp"
#include "platform/runtime.hpp"

namespace platform::dosview {

namespace {

// The DOS code of a current directory that cannot be listed: 3 when it was removed
// (it stays open as the current directory but holds no names any more), 5 when it
// cannot be read.
int directoryFailure(int fd) {
    struct stat st{};
    if (::fstat(fd, &st) != 0) return AccessDenied;
    if (st.st_nlink != 0) return 0;
    // Some file systems count no links on directories; the host's own path of the
    // current directory tells a removed one.
    char path[4096];
    return ::getcwd(path, sizeof path) == nullptr && errno == ENOENT ? PathNotFound : 0;
}

// The entries of the current directory, or the DOS code of why it cannot be listed.
int readDirectory(std::vector<Entry>& entries) {
    entries.clear();
    DIR* dir = ::opendir(".");
    if (dir == nullptr) return errno == ENOENT ? PathNotFound : AccessDenied;
    const int fd = ::dirfd(dir);
    if (const int code = directoryFailure(fd); code != 0) {
        ::closedir(dir);
        return code;
    }
    for (;;) {
        errno = 0;
        const dirent* item = ::readdir(dir);
        if (item == nullptr) break;
        const std::string_view name = item->d_name;
        if (name == "." || name == "..") continue;
        // The kind of entry comes with the name on most file systems; only links (which
        // are followed: a dangling one is no file DOS could show) and entries of
        // unknown kind are asked about. Sizes and the read-only mark are looked up by
        // the search, for its hits only.
        unsigned char type = item->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st{};
            if (::fstatat(fd, item->d_name, &st, 0) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        Entry entry;
        entry.hostName = name;
        if (type == DT_DIR) {
            entry.attr = attr::Directory;
        } else if (type == DT_REG) {
            entry.attr = attr::Archive;
        } else {
            // Pipes, sockets and devices are not files of a FAT disk (and opening a
            // pipe would wait for a writer).
            continue;
        }
        if (name.front() == '.') entry.attr |= attr::Hidden;
        entries.push_back(std::move(entry));
    }
    const int failed = errno;
    ::closedir(dir);
    if (failed != 0) return failed == ENOENT ? PathNotFound : AccessDenied;
    return 0;
}

// Files that share a host base (compared case-insensitively) and receive their DOS
// names together.
struct BaseGroup {
    std::string_view hashBase;     // the exact host base its aliases are made from
    std::vector<std::size_t> members;
};

// How many hashes a level tries before a shorter prefix with a longer hash is used.
// Bounded, so that a prefix whose alias space fills costs a few tries per name rather
// than a search through the whole space.
constexpr unsigned AttemptsPerLevel = 32;

std::string firstFreeAlias(std::string_view hashBase, std::unordered_set<std::string>& takenBases) {
    for (unsigned level = 0;; ++level) {
        const bool last = level == dosnames::MaxAliasLevel;
        for (unsigned attempt = 0; last || attempt < AttemptsPerLevel; ++attempt) {
            std::string alias = dosnames::aliasBase(hashBase, level, attempt);
            if (takenBases.insert(alias).second) return alias;
        }
    }
}

void nameMembers(std::vector<Entry>& entries, const BaseGroup& group, const std::string& dosBase) {
    for (const std::size_t i : group.members) {
        const std::string ext = dosnames::extensionOf(dosnames::hostExtension(entries[i].hostName));
        entries[i].dosName = ext.empty() ? dosBase : dosBase + "." + ext;
    }
}

// Gives every entry its DOS name. A DOS base belongs to one host base only, so a map
// and its companions always pair with each other and with no other file.
//  - Host bases that differ only in case form one group. In a group, names DOS can
//    hold come first; a file whose DOS name an earlier member of its group already has
//    ("MAP1.PUD" and "map1.pud") forms a group of its own.
//  - Groups whose base DOS can hold keep it (upper-cased), so that an alias never
//    takes a real name's place.
//  - The other groups, in byte order of their bases, take the first alias base that no
//    group has yet.
void assignDosNames(std::vector<Entry>& entries) {
    std::unordered_map<std::string, std::size_t> groupOf;  // upper-cased host base -> group
    groupOf.reserve(entries.size());
    std::vector<BaseGroup> groups;
    groups.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string_view base = dosnames::hostBase(entries[i].hostName);
        const auto [it, added] = groupOf.emplace(dosnames::upper(base), groups.size());
        if (added) groups.push_back(BaseGroup{base, {}});
        groups[it->second].members.push_back(i);
    }

    std::unordered_set<std::string> takenBases;
    takenBases.reserve(entries.size() * 2);
    std::vector<BaseGroup> aliased;
    for (const auto& [upperBase, index] : groupOf) {
        BaseGroup& group = groups[index];
        auto aliasedExtension = [&entries](std::size_t i) {
            const std::string_view ext = dosnames::hostExtension(entries[i].hostName);
            return dosnames::extensionOf(ext) != dosnames::upper(ext);
        };
        std::stable_partition(group.members.begin(), group.members.end(),
                              [&](std::size_t i) { return !aliasedExtension(i); });
        std::unordered_set<std::string> extensions;
        BaseGroup kept{group.hashBase, {}};
        for (const std::size_t i : group.members) {
            if (extensions.insert(dosnames::extensionOf(dosnames::hostExtension(entries[i].hostName))).second) {
                kept.members.push_back(i);
            } else {
                aliased.push_back(BaseGroup{dosnames::hostBase(entries[i].hostName), {i}});
            }
        }
        if (dosnames::isValidBase(kept.hashBase)) {
            takenBases.insert(upperBase);
            nameMembers(entries, kept, upperBase);
        } else {
            aliased.push_back(std::move(kept));
        }
    }
    std::sort(aliased.begin(), aliased.end(), [&entries](const BaseGroup& a, const BaseGroup& b) {
        if (a.hashBase != b.hashBase) return a.hashBase < b.hashBase;
        return entries[a.members.front()].hostName < entries[b.members.front()].hostName;
    });
    for (const BaseGroup& group : aliased) nameMembers(entries, group, firstFreeAlias(group.hashBase, takenBases));
}

View build(std::vector<Entry> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.hostName < b.hostName; });
    assignDosNames(entries);
    View view;
    view.entries = std::move(entries);
    for (auto* index : {&view.byDosName, &view.byHostName, &view.byDosBase, &view.byUpperBase})
        index->reserve(view.entries.size());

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
    bool stale = false;  // names changed by the program itself; DOS names to be given anew
    View view;
};

Cache cache;
std::uint64_t reads = 0;

void readAfresh() {
    std::vector<Entry> entries;
    ++reads;
    // A folder that cannot be listed is not an empty one: acting on that picture would
    // ask again for files that are there and write over them. Nothing can go on, so
    // the run ends here, whether the caller checks its I/O or not.
    if (const int code = readDirectory(entries); code != 0) {
        invalidate();
        runtimeError(code);
    }
    cache.view = build(std::move(entries));
    cache.valid = true;
    cache.stale = false;
}

bool isHostPath(std::string_view name) { return name.find('/') != std::string_view::npos; }

// Whether a change of the program's own can be applied to the view as it is; when not
// (a path into some folder, or no view yet) the next need reads the folder.
bool editable(std::string_view hostName) {
    if (!cache.valid) return false;
    if (isHostPath(hostName)) {
        invalidate();
        return false;
    }
    return true;
}

void removeEntry(std::string_view hostName) {
    auto& entries = cache.view.entries;
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [hostName](const Entry& e) { return e.hostName == hostName; });
    if (it != entries.end()) {
        entries.erase(it);
        cache.stale = true;
    }
}

void addFile(std::string_view hostName) {
    auto& entries = cache.view.entries;
    if (std::any_of(entries.begin(), entries.end(), [hostName](const Entry& e) { return e.hostName == hostName; }))
        return;
    Entry entry;
    entry.hostName = hostName;
    entry.attr = attr::Archive;
    if (hostName.front() == '.') entry.attr |= attr::Hidden;
    entries.push_back(std::move(entry));
    cache.stale = true;
}

}  // namespace

const View& current() {
    if (!cache.valid) {
        readAfresh();
    } else if (cache.stale) {
        cache.view = build(std::move(cache.view.entries));
        cache.stale = false;
    }
    return cache.view;
}

void noteCreated(std::string_view hostName) {
    if (editable(hostName)) addFile(hostName);
}

void noteRemoved(std::string_view hostName) {
    if (editable(hostName)) removeEntry(hostName);
}

void noteRenamed(std::string_view from, std::string_view to) {
    if (!editable(from) || !editable(to)) return;
    removeEntry(from);
    addFile(to);
}

bool describe(const std::string& hostName, std::uint8_t listed, std::int64_t& size, std::uint8_t& attributes) {
    struct stat st{};
    if (::stat(hostName.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
        attributes = attr::Directory;
        size = 0;
    } else if (S_ISREG(st.st_mode)) {
        attributes = attr::Archive;
        size = st.st_size;
    } else {
        return false;
    }
    if ((st.st_mode & S_IWUSR) == 0) attributes |= attr::ReadOnly;
    if ((listed & attr::Hidden) != 0) attributes |= attr::Hidden;
    return true;
}

int currentDirectoryFailure() {
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? PathNotFound : AccessDenied;
    const int code = directoryFailure(fd);
    ::close(fd);
    return code;
}

void invalidate() {
    cache.valid = false;
    cache.stale = false;
    cache.view = View{};
}

std::uint64_t directoryReads() { return reads; }

}  // namespace platform::dosview
