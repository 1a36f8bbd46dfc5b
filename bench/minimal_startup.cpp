// The least a program can do for Quorlan's start-up file work: read the line of
// QUORLAN.CFG, read the directory once and sort its names into byte order, work out
// the DOS names of the map files it shows, and for each of them (the first 1000 *.PUD
// files in that order) open it, take its size, read its first 128 bytes at once (the
// description at 42, the terrain at 106 or in the ERAX section after it) and close it;
// whether its companions exist (.TXT; .JPG, .GIF or .PCX) is answered from the DOS
// names of its group. The catalogue is then sorted by the first 8 characters of the
// DOS names, where the folder holds no more maps than it shows. The yardstick for
// `quorlan` started headless with the key script `Esc`.
//
// The DOS names follow the rules of a folder seen for the first time: bases that
// differ only in case are one group; a group whose base DOS can hold keeps it
// (upper-cased), a member whose DOS extension another one has leaves for an alias of
// its own; the other groups, in byte order of their bases, take the first alias free
// (a prefix of the base, '~' and a hash of it), a level's space passed over once half
// of it is taken. The aliases are worked out until every map shown has its name: the
// later ones cannot change those.
//
// Usage: minimal-startup [--names]   (in the map folder; --names prints the rows)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "terrain_of.hpp"

namespace {

constexpr std::size_t MaxEntries = 1000;

[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool nameChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr);
}

bool allNameChars(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return nameChar(static_cast<unsigned char>(c)); });
}

// The last dot, unless only dots come before it.
std::size_t dotOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.find_first_not_of('.') >= dot) return std::string_view::npos;
    return dot;
}
std::string_view baseOf(std::string_view name) { return name.substr(0, dotOf(name)); }
std::string_view extOf(std::string_view name) {
    const std::size_t dot = dotOf(name);
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

bool validBase(std::string_view base) { return !base.empty() && base.size() <= 8 && allNameChars(base); }

std::string upperOf(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

// Up to `limit` name characters of `s`, upper-cased.
std::string nameCharsOf(std::string_view s, std::size_t limit) {
    std::string out;
    for (const char c : s)
        if (out.size() < limit && nameChar(static_cast<unsigned char>(c))) out.push_back(upper(c));
    return out;
}

std::string dosExtension(std::string_view ext) {
    if (ext.empty()) return {};
    if (ext.size() <= 3 && allNameChars(ext)) return upperOf(ext);
    return nameCharsOf(ext, 2) + "~";
}

int compareUpper(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i + 8 <= n && std::memcmp(a.data() + i, b.data() + i, 8) == 0) i += 8;
    for (; i < n; ++i) {
        const auto x = static_cast<unsigned char>(upper(a[i])), y = static_cast<unsigned char>(upper(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

std::uint64_t power36(unsigned digits) {
    std::uint64_t p = 1;
    while (digits-- > 0) p *= 36;
    return p;
}

// Alias base of a host base at a level (0..4) and attempt: 4 - level name characters
// of it, '~' and 3 + level base-36 digits of an FNV-1a hash (32 bits at level 0, the
// attempt as a salt; 64 bits over the level and attempt beyond).
std::string aliasOf(std::string_view base, unsigned level, unsigned attempt) {
    std::uint64_t value;
    const std::string salt = std::to_string(attempt);
    if (level == 0) {
        std::uint32_t h = 2166136261u;
        for (const char c : base) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        if (attempt != 0) {
            h = (h ^ '~') * 16777619u;
            for (const char c : salt) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        }
        value = h;
    } else {
        std::uint64_t h = 14695981039346656037ull;
        for (const char c : base) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        h = (h ^ '~') * 1099511628211ull;
        h = (h ^ static_cast<unsigned char>('0' + level)) * 1099511628211ull;
        for (const char c : salt) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        value = h;
    }
    const unsigned digits = 3 + level;
    value %= power36(digits);
    std::string hash(digits, '0');
    for (unsigned i = digits; i-- > 0; value /= 36) hash[i] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[value % 36];
    return nameCharsOf(base, 4 - level) + "~" + hash;
}

// What a name's alias space is: its characters through the last '~' and the number
// of hash digits after it; empty for a name that is no alias.
std::string spaceOf(std::string_view base) {
    const std::size_t tilde = base.rfind('~');
    if (tilde == std::string_view::npos || base.size() - tilde - 1 < 3) return {};
    return std::string(base.substr(0, tilde + 1)) + static_cast<char>(base.size() - tilde - 1);
}

// The folder's names, each once with a NUL after it, in blocks that never move.
constexpr std::size_t BlockBits = 16;
std::vector<std::unique_ptr<char[]>> blocks;
std::size_t used = 0;

std::uint32_t store(std::string_view name) {
    if (blocks.empty() || used + name.size() + 1 > (std::size_t{1} << BlockBits)) {
        blocks.emplace_back(new char[std::size_t{1} << BlockBits]);
        used = 0;
    }
    std::memcpy(blocks.back().get() + used, name.data(), name.size());
    blocks.back()[used + name.size()] = '\0';
    const auto handle = static_cast<std::uint32_t>((blocks.size() - 1) << BlockBits | used);
    used += name.size() + 1;
    return handle;
}

// An entry of the folder in 8 bytes: where its name is, its length and its base's.
struct Entry {
    std::uint32_t handle;
    std::uint8_t length, baseLength;
    bool directory;
    bool aliasedExt;  // an extension DOS cannot hold as it is
    const char* path() const { return blocks[handle >> BlockBits].get() + (handle & ((1u << BlockBits) - 1)); }
    std::string_view host() const { return {path(), length}; }
    std::string_view base() const { return host().substr(0, baseLength); }
    std::string_view ext() const { return baseLength < length ? host().substr(baseLength + 1u) : std::string_view{}; }
};

// 8 bytes of a name from `depth` on, as a number that orders as they do.
std::uint64_t keyAt(std::string_view name, std::size_t depth) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) key = key << 8 | (depth + i < name.size() ? static_cast<unsigned char>(name[depth + i]) : 0u);
    return key;
}

// Sorts the names into byte order by 8 bytes at a time: first their first 8, then each
// run that is equal there by the 8 after the prefix the run shares, and whole names
// where those are equal too.
void sortByName(std::vector<Entry>& entries) {
    struct Keyed {
        std::uint64_t key;
        std::uint32_t entry;
    };
    std::vector<Keyed> keyed(entries.size());
    for (std::uint32_t i = 0; i < entries.size(); ++i) keyed[i] = {keyAt(entries[i].host(), 0), i};
    const auto byKey = [](const Keyed& a, const Keyed& b) { return a.key < b.key; };
    std::sort(keyed.begin(), keyed.end(), byKey);
    for (std::size_t run = 0; run < keyed.size();) {
        std::size_t end = run + 1;
        while (end < keyed.size() && keyed[end].key == keyed[run].key) ++end;
        if (end - run > 1) {
            const std::string_view one = entries[keyed[run].entry].host();
            std::size_t shared = one.size();
            for (std::size_t i = run + 1; i < end; ++i) {
                const std::string_view other = entries[keyed[i].entry].host();
                std::size_t same = 0;
                while (same < shared && same < other.size() && other[same] == one[same]) ++same;
                shared = same;
            }
            for (std::size_t i = run; i < end; ++i) keyed[i].key = keyAt(entries[keyed[i].entry].host(), shared);
            std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(run), keyed.begin() + static_cast<std::ptrdiff_t>(end),
                      [&](const Keyed& a, const Keyed& b) {
                          if (a.key != b.key) return a.key < b.key;
                          return entries[a.entry].host() < entries[b.entry].host();
                      });
        }
        run = end;
    }
    std::vector<Entry> sorted(entries.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) sorted[i] = entries[keyed[i].entry];
    entries.swap(sorted);
}

// The taken DOS bases and how full each alias space is.
struct Taken {
    std::unordered_set<std::string> bases;
    std::unordered_map<std::string, std::uint32_t> spaces;
    bool take(const std::string& base) {
        if (!bases.insert(base).second) return false;
        if (const std::string space = spaceOf(base); !space.empty()) ++spaces[space];
        return true;
    }
    std::string freeAlias(std::string_view hostBase) {
        for (unsigned level = 0;; ++level) {
            const bool last = level == 4;
            const std::string space = nameCharsOf(hostBase, 4 - level) + "~" + static_cast<char>(3 + level);
            if (!last) {
                const auto it = spaces.find(space);
                if (it != spaces.end() && 2 * std::uint64_t{it->second} >= power36(3 + level)) continue;
            }
            for (unsigned attempt = 0; last || attempt < 32; ++attempt)
                if (std::string alias = aliasOf(hostBase, level, attempt); take(alias)) return alias;
        }
    }
};

// A group, or one member that left it, waiting for an alias.
struct Unit {
    std::uint32_t hashEntry, firstMember;  // whose base is hashed; whose name breaks ties
    std::uint32_t begin, end;              // its range of the group order; empty: firstMember alone
};

struct Row {
    char name[13];
    char description[33];
    unsigned char terrain;
    long long size;
    bool hasDescription, hasImage;
};

}  // namespace

int main(int argc, char** argv) {
    const bool printNames = argc > 1 && std::strcmp(argv[1], "--names") == 0;
    char editor[256];
    const int cfg = open("QUORLAN.CFG", O_RDONLY);
    if (cfg < 0) fail("QUORLAN.CFG");
    const ssize_t got = read(cfg, editor, sizeof editor - 1);
    if (got < 0) fail("QUORLAN.CFG");
    editor[got] = 0;
    close(cfg);

    // Every name of the folder (files and directories), then sorted into byte order.
    std::vector<Entry> entries;
    DIR* dir = opendir(".");
    if (!dir) fail(".");
    for (const dirent* item; (item = readdir(dir)) != nullptr;) {
        const std::string_view name = item->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = item->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st;
            if (fstatat(dirfd(dir), item->d_name, &st, 0) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type != DT_DIR && type != DT_REG) continue;
        if (name.size() > 255) continue;  // longer than a name can be (NAME_MAX)
        const std::string_view ext = extOf(name);
        entries.push_back({store(name), static_cast<std::uint8_t>(name.size()),
                           static_cast<std::uint8_t>(baseOf(name).size()),
                           type == DT_DIR,
                           !ext.empty() && (ext.size() > 3 || !allNameChars(ext))});
    }
    closedir(dir);
    sortByName(entries);
    const std::uint32_t n = static_cast<std::uint32_t>(entries.size());
    const auto base = [&](std::uint32_t i) { return entries[i].base(); };

    // The maps shown: the first 1000 files whose DOS extension is PUD.
    std::vector<std::uint32_t> shown;
    bool more = false;  // than the catalogue holds: then it stays in host order
    for (std::uint32_t i = 0; i < n && !more; ++i) {
        const std::string_view ext = entries[i].ext();
        if (entries[i].directory || ext.size() != 3 || compareUpper(ext, "PUD") != 0) continue;
        if (shown.size() == MaxEntries) more = true; else shown.push_back(i);
    }

    // The groups: by upper-cased base, extensions DOS can hold first, then host order,
    // which the host order is already where the names share one case.
    std::vector<std::uint32_t> order(n);
    for (std::uint32_t i = 0; i < n; ++i) order[i] = i;
    std::vector<bool> startsGroup(n);
    const auto groupLess = [&](std::uint32_t a, std::uint32_t b) {
        if (const int c = compareUpper(base(a), base(b)); c != 0) return c < 0;
        if (entries[a].aliasedExt != entries[b].aliasedExt) return entries[b].aliasedExt;
        return a < b;
    };
    // An insertion sort moves the few names out of that order (QUORLAN.CFG, whose
    // upper-case Q comes before the lower-case names); a full sort where many are.
    std::size_t budget = 4 * std::size_t{n} + 64;
    for (std::uint32_t k = 1; k < n && budget > 0; ++k) {
        const std::uint32_t item = order[k];
        std::uint32_t j = k;
        for (; j > 0 && budget > 0 && groupLess(item, order[j - 1]); --j, --budget) order[j] = order[j - 1];
        order[j] = item;
    }
    if (budget == 0) std::sort(order.begin(), order.end(), groupLess);
    for (std::uint32_t k = 0; k < n; ++k) startsGroup[k] = k == 0 || compareUpper(base(order[k - 1]), base(order[k])) != 0;

    std::vector<std::uint32_t> shownPosition;  // of each map shown in the group order
    std::vector<bool> leaves(n);
    std::vector<Unit> units;
    std::vector<std::string> dosBases(shown.size());  // of the maps shown
    shownPosition.resize(shown.size());
    const auto shownAt = [&](std::uint32_t i) {
        if (shown.empty() || i > shown.back()) return shown.size();
        const auto it = std::lower_bound(shown.begin(), shown.end(), i);
        return it != shown.end() && *it == i ? static_cast<std::size_t>(it - shown.begin()) : shown.size();
    };
    Taken taken;
    std::vector<std::string> exts;
    for (std::uint32_t begin = 0; begin < n;) {
        std::uint32_t end = begin + 1;
        while (end < n && !startsGroup[end]) ++end;
        std::uint32_t first = order[begin];
        exts.clear();
        for (std::uint32_t k = begin; k < end; ++k) {
            const std::uint32_t member = order[k];
            if (const std::size_t r = shownAt(member); r < shown.size()) shownPosition[r] = k;
            first = std::min(first, member);
            if (end - begin == 1) break;
            std::string ext = dosExtension(entries[member].ext());
            if (std::find(exts.begin(), exts.end(), ext) != exts.end()) {
                leaves[member] = true;
                units.push_back({member, member, 0, 0});
            } else {
                exts.push_back(std::move(ext));
            }
        }
        if (validBase(base(first))) {
            const std::string dosBase = upperOf(base(first));
            // A real base spelling an alias is held against the aliases.
            if (dosBase.find('~') != std::string::npos) taken.take(dosBase);
            for (std::uint32_t k = begin; k < end; ++k)
                if (const std::size_t r = shownAt(order[k]); r < shown.size() && !leaves[order[k]]) dosBases[r] = dosBase;
        } else {
            units.push_back({first, order[begin], begin, end});
        }
        begin = end;
    }

    // The aliases, in byte order of the bases, until every map shown has its name.
    const auto unitLess = [&](const Unit& a, const Unit& b) {
        if (base(a.hashEntry) != base(b.hashEntry)) return base(a.hashEntry) < base(b.hashEntry);
        return entries[a.firstMember].host() < entries[b.firstMember].host();
    };
    if (!std::is_sorted(units.begin(), units.end(), unitLess)) std::sort(units.begin(), units.end(), unitLess);
    std::size_t unnamed = 0;
    for (const std::string& dosBase : dosBases) unnamed += dosBase.empty();
    for (std::size_t u = 0; u < units.size() && unnamed > 0; ++u) {
        const Unit& unit = units[u];
        const std::string alias = taken.freeAlias(base(unit.hashEntry));
        const auto give = [&](std::uint32_t member) {
            if (const std::size_t r = shownAt(member); r < shown.size()) {
                dosBases[r] = alias;
                --unnamed;
            }
        };
        if (unit.begin == unit.end) {
            give(unit.firstMember);
            continue;
        }
        for (std::uint32_t k = unit.begin; k < unit.end; ++k)
            if (!leaves[order[k]]) give(order[k]);
    }

    // The rows: the maps' heads, and their companions among the DOS names of their
    // group (the files that share their DOS base).
    std::vector<Row> rows(shown.size());
    for (std::size_t r = 0; r < shown.size(); ++r) {
        const std::uint32_t i = shown[r];
        const char* path = entries[i].path();
        const int fd = open(path, O_RDONLY);
        if (fd < 0) fail(path);
        struct stat st;
        if (fstat(fd, &st) != 0) fail(path);
        Row& row = rows[r];
        unsigned char head[128];
        const ssize_t headLength = pread(fd, head, sizeof head, 0);
        if (headLength <= 106) fail(path);
        std::memcpy(row.description, head + 42, 32);
        row.description[32] = 0;
        row.terrain = terrainOf(head, static_cast<std::size_t>(headLength));
        close(fd);
        row.size = st.st_size;
        // Padded with blanks, as the catalogue holds it.
        std::snprintf(row.name, sizeof row.name, "%-12s", (dosBases[r] + ".PUD").c_str());
        row.hasDescription = row.hasImage = false;
        if (leaves[i]) continue;
        std::uint32_t groupStart = shownPosition[r];
        while (!startsGroup[groupStart]) --groupStart;
        for (std::uint32_t k = groupStart; k < n && (k == groupStart || !startsGroup[k]); ++k) {
            const std::uint32_t member = order[k];
            if (leaves[member] || entries[member].directory) continue;
            const std::string ext = dosExtension(entries[member].ext());
            if (ext == "TXT") row.hasDescription = true;
            if (ext == "JPG" || ext == "GIF" || ext == "PCX") row.hasImage = true;
        }
    }
    if (!more) std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::memcmp(a.name, b.name, 8) < 0;
    });
    if (printNames)
        for (const Row& row : rows)
            std::printf("%s %c %c\n", row.name, row.hasDescription ? 'D' : ' ', row.hasImage ? 'I' : ' ');
    return rows.empty() ? 1 : 0;
}
