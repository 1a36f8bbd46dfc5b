#include "platform/dos/dosview.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <numeric>
#include <unordered_set>
#include <utility>

#include "platform/dos/dosattr.hpp"
#include "platform/dos/dosnames.hpp"
#include "platform/dos/packedtable.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/pc/runtime.hpp"

namespace platform::dosview {

// Host names, each stored once as a record: its listed attributes, its length, the
// name and a NUL. Blocks are never moved, so names can be referred to by a 32-bit
// handle (block and offset) and handed to the host as they are.
class View::Arena {
public:
    static constexpr unsigned OffsetBits = 16;
    static constexpr std::size_t BlockSize = std::size_t{1} << OffsetBits;

    std::uint32_t add(std::string_view name, std::uint8_t attr) {
        // A host file name holds at most 255 bytes.
        if (name.size() > 255) name = name.substr(0, 255);
        const std::size_t need = name.size() + 3;
        if (blocks_.empty() || used_ + need > BlockSize) {
            blocks_.emplace_back(new char[BlockSize]);
            used_ = 0;
        }
        char* at = blocks_.back().get() + used_;
        at[0] = static_cast<char>(attr);
        at[1] = static_cast<char>(static_cast<unsigned char>(name.size()));
        std::memcpy(at + 2, name.data(), name.size());
        at[2 + name.size()] = '\0';
        const auto handle = static_cast<std::uint32_t>(((blocks_.size() - 1) << OffsetBits) | used_);
        used_ += need;
        return handle;
    }
    const char* record(std::uint32_t handle) const {
        return blocks_[handle >> OffsetBits].get() + (handle & (BlockSize - 1));
    }

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;
};

View::View() : arena_(std::make_unique<Arena>()) {}
View::~View() = default;

std::string_view View::hostName(std::size_t i) const {
    const char* rec = arena_->record(handleOf(i));
    return {rec + 2, static_cast<unsigned char>(rec[1])};
}

const char* View::hostPath(std::size_t i) const { return arena_->record(handleOf(i)) + 2; }

std::uint8_t View::attr(std::size_t i) const { return static_cast<std::uint8_t>(arena_->record(handleOf(i))[0]); }

namespace {

using dosnames::upperChar;

// Upper-cased comparison, as the bases of a group are compared.
int compareUpper(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(upperChar(a[i]));
        const auto y = static_cast<unsigned char>(upperChar(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool allNameChars(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return dosnames::isNameChar(static_cast<unsigned char>(c)); });
}

// A host extension DOS cannot hold as it is: its DOS form ends in '~'.
bool extensionAliased(std::string_view ext) { return !ext.empty() && (ext.size() > 3 || !allNameChars(ext)); }

DosKey keyOf(std::string_view base, std::string_view ext) {
    DosKey key{};
    std::size_t at = 0;
    for (const char c : base.substr(0, 8)) key[at++] = c;
    if (!ext.empty()) {
        key[at++] = '.';
        for (const char c : ext.substr(0, 3)) key[at++] = c;
    }
    return key;
}

// The first 8 bytes of a key and the last 4 as numbers that order as the bytes do.
std::uint64_t headOf(const char* bytes) {
    std::uint64_t v = 0;
    std::memcpy(&v, bytes, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}
std::uint32_t tailOf(const char* bytes) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes + 8, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    return v;
}

inline bool keyEqual(const DosKey& a, const DosKey& b) {
    return headOf(a.data()) == headOf(b.data()) && tailOf(a.data()) == tailOf(b.data());
}

inline bool keyLess(const DosKey& a, const DosKey& b) {
    const std::uint64_t x = headOf(a.data());
    const std::uint64_t y = headOf(b.data());
    if (x != y) return x < y;
    return tailOf(a.data()) < tailOf(b.data());
}

std::uint64_t packedBase(std::string_view base) {
    std::uint64_t packed = 0;
    std::memcpy(&packed, base.data(), std::min<std::size_t>(base.size(), sizeof packed));
    return packed;
}

// How many hashes a level tries before a shorter prefix with a longer hash is used.
// Bounded, so that a prefix whose alias space fills costs a few tries per name rather
// than a search through the whole space.
constexpr unsigned AttemptsPerLevel = 32;

// The alias space a base belongs to, as one number: the characters before its hash
// ("CAMP~") and the hash's length. 0 for a base that is no alias.
std::uint64_t aliasSpaceOf(std::string_view base) {
    const std::size_t tilde = base.rfind('~');
    if (tilde == std::string_view::npos) return 0;
    const std::size_t digits = base.size() - tilde - 1;
    if (digits < dosnames::aliasHashLength(0)) return 0;
    std::uint64_t space = 0;
    for (const char c : base.substr(0, tilde + 1)) space = (space << 8) | static_cast<unsigned char>(c);
    return (space << 8) | digits;
}

// How many aliases there are in a space of `digits` hash characters.
std::uint64_t aliasSpaceSize(std::size_t digits) {
    std::uint64_t size = 1;
    for (std::size_t i = 0; i < digits; ++i) size *= 36;
    return size;
}

// A space that holds half its aliases is passed over for the next level: a free alias
// is then found in two tries on average, never by a search through a filling space.
bool spaceFilling(std::uint64_t taken, std::string_view alias) {
    const std::size_t digits = alias.size() - alias.rfind('~') - 1;
    return 2 * taken >= aliasSpaceSize(digits);
}

// The alias bases taken in each space while a folder is named.
class AliasSpaces {
public:
    void count(std::string_view base) {
        if (const std::uint64_t space = aliasSpaceOf(base); space != 0) {
            bool added = false;
            ++taken_.at(space, added);
        }
    }
    bool filling(std::string_view alias) const {
        const std::uint32_t* taken = taken_.find(aliasSpaceOf(alias));
        return taken != nullptr && spaceFilling(*taken, alias);
    }

private:
    PackedTable<std::uint32_t> taken_;
};

// Makes `v` hold `n` elements, whose values are all given anew: an old buffer of another
// size goes before the new one comes, so that two never take memory at once. Room for
// a few more is kept (memory not yet touched costs nothing), so that the files the
// program creates are named in place rather than by copying the whole buffer.
template <typename T>
void resizeAfresh(std::vector<T>& v, std::size_t n) {
    constexpr std::size_t Headroom = 64;
    if (v.size() == n) return;
    if (n > v.capacity() || n + 4 * Headroom < v.capacity()) {
        std::vector<T>().swap(v);
        v.reserve(n + Headroom);
    }
    v.resize(n);
}

// Sorts a range that is mostly in order already, as the host order leaves the groups
// and the DOS names of most folders: by insertion while the disorder stays small
// (a cost in the range's length), else by a full sort.
template <typename T, typename Less>
void sortMostlySorted(std::vector<T>& v, Less less) {
    std::size_t budget = 4 * v.size() + 64;
    for (std::size_t i = 1; i < v.size(); ++i) {
        const T item = v[i];
        std::size_t j = i;
        for (; j > 0 && less(item, v[j - 1]); --j) {
            v[j] = v[j - 1];
            if (--budget == 0) {
                v[j - 1] = item;
                std::sort(v.begin(), v.end(), less);
                return;
            }
        }
        v[j] = item;
    }
}

// Marks, in the group order, a member that leaves its group for an alias of its own.
constexpr std::uint32_t Leaves = 0x8000'0000u;

}  // namespace

namespace {

bool isNamed(const DosKey& key) { return key[0] != '\0'; }

std::string_view keyBase(const DosKey& key) { return dosnames::dosBase(keyText(key)); }

// The DOS extensions a group has handed out, to tell which member must leave it: a
// few in a short list (most groups have one to four members), more in a set.
class ExtensionsInUse {
public:
    void reset(std::size_t members) {
        small_ = members <= 8;
        few_.clear();
        if (!small_) many_.clear();
    }
    // False when the extension was handed out already.
    bool claim(std::string ext) {
        if (!small_) return many_.insert(std::move(ext)).second;
        if (std::find(few_.begin(), few_.end(), ext) != few_.end()) return false;
        few_.push_back(std::move(ext));
        return true;
    }

private:
    bool small_ = true;
    std::vector<std::string> few_;
    std::unordered_set<std::string> many_;
};

}  // namespace

// Gives every entry that has none its DOS name; an entry named already keeps its name
// (it was named by an earlier view of the folder, or before a change of the
// program's). A DOS base belongs to one host base only, so a map and its companions
// always pair with each other and with no other file.
//  - Host bases that differ only in case form one group. In a group, names whose
//    extension DOS can hold come first; a file whose DOS name an earlier member of its
//    group already has ("MAP1.PUD" and "map1.pud") takes an alias of its own.
//  - A group with named members gives its newcomers the DOS base of the first of them.
//  - Other groups whose base DOS can hold keep it (upper-cased), so that an alias never
//    takes a real name's place, unless a named entry holds it as its alias.
//  - The other groups and the files that left theirs, in byte order of their bases
//    (the group's first host name gives it), take the first alias base that nobody
//    has yet.
// Works in the index that becomes the DOS-name index, so that naming costs little
// more memory than the names themselves.
void View::assignDosNames() {
    const std::size_t n = entries_.size();
    // The names that stay, set apart: the DOS keys hold sort keys for a while.
    std::vector<std::pair<std::uint32_t, DosKey>> kept;
    for (std::uint32_t i = 0; i < n; ++i)
        if (isNamed(dosKeys_[i])) kept.emplace_back(i, dosKeys_[i]);
    const auto keptName = [&kept](std::uint32_t i) -> const DosKey* {
        if (kept.empty()) return nullptr;
        const auto it = std::lower_bound(kept.begin(), kept.end(), i,
                                         [](const auto& pair, std::uint32_t want) { return pair.first < want; });
        return it != kept.end() && it->first == i ? &it->second : nullptr;
    };
    // A base is taken when a named entry holds it, a group's host base is a name DOS
    // can hold (an alias never takes a real name's place), or an alias was given
    // already.
    PackedTable<std::uint8_t> given(kept.size());
    AliasSpaces spaces;
    const auto take = [&](std::string_view dosBase) {
        if (!given.insert(packedBase(dosBase))) return false;
        spaces.count(dosBase);
        return true;
    };
    for (const auto& pair : kept) take(keyBase(pair.second));

    std::vector<std::uint32_t>& order = byDos_;
    resizeAfresh(order, n);
    std::iota(order.begin(), order.end(), 0u);
    auto base = [this](std::uint32_t i) { return dosnames::hostBase(hostName(i)); };
    auto ext = [this](std::uint32_t i) { return dosnames::hostExtension(hostName(i)); };
    // Sorted by group (upper-cased base), names with an extension DOS can hold first,
    // then host order. The DOS keys hold each entry's sort key meanwhile: the first 8
    // characters of its upper-cased base, whether the base is longer (so that only
    // then the whole bases are compared) and whether its extension is aliased.
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::string_view b = base(i);
        DosKey& key = dosKeys_[i];
        key = DosKey{};
        for (std::size_t k = 0; k < b.size() && k < 8; ++k) key[k] = upperChar(b[k]);
        key[8] = b.size() > 8 ? 1 : 0;
        key[9] = extensionAliased(ext(i)) ? 1 : 0;
    }
    const auto inGroupOrder = [&](std::uint32_t a, std::uint32_t b) {
        const DosKey& x = dosKeys_[a];
        const DosKey& y = dosKeys_[b];
        if (const std::uint64_t p = headOf(x.data()), q = headOf(y.data()); p != q) return p < q;
        if (x[8] != 0 || y[8] != 0) {
            if (const int c = compareUpper(base(a), base(b)); c != 0) return c < 0;
        }
        if (x[9] != y[9]) return x[9] < y[9];
        return a < b;
    };
    // Host byte order is the group order already when the names share one case.
    sortMostlySorted(order, inGroupOrder);

    // The sort keys tell most groups apart: equal bases of up to 8 bytes have equal
    // keys; only longer ones are compared whole.
    const auto sameGroup = [&](std::uint32_t a, std::uint32_t b) {
        const DosKey& x = dosKeys_[a];
        const DosKey& y = dosKeys_[b];
        if (headOf(x.data()) != headOf(y.data()) || x[8] != y[8]) return false;
        return x[8] == 0 || compareUpper(base(a), base(b)) == 0;
    };

    // Units that take an alias: a group's members that stay (a range of the order,
    // less the members marked as leaving), or one member that left.
    struct Unit {
        std::uint32_t hashEntry;    // whose host base the alias is made from
        std::uint32_t firstMember;  // breaks ties between equal bases
        std::uint32_t begin, end;   // the group's range; begin == end: firstMember alone
    };
    std::vector<Unit> units;
    ExtensionsInUse extensions;
    for (std::size_t begin = 0; begin < n;) {
        std::size_t end = begin + 1;
        while (end < n && sameGroup(order[begin], order[end])) ++end;
        extensions.reset(end - begin);
        const auto leave = [&](std::size_t k) {
            const std::uint32_t member = order[k];
            order[k] |= Leaves;
            units.push_back(Unit{member, member, 0, 0});
        };

        // A group with named members: they keep their names, the others join the
        // first one's base where their extension is free there.
        const DosKey* named = nullptr;
        for (std::size_t k = begin; k < end && named == nullptr; ++k) named = keptName(order[k]);
        // A real base spelling an alias is held against the aliases (all of which
        // hold a '~'), whether its group keeps it or not.
        const std::string_view hostGroupBase = base(order[begin]);
        const bool realBase = dosnames::isValidBase(hostGroupBase);
        const bool spellsAlias = realBase && hostGroupBase.find('~') != std::string_view::npos;
        if (named != nullptr) {
            if (spellsAlias) take(dosnames::upper(hostGroupBase));
            const std::string groupBase(keyBase(*named));
            for (std::size_t k = begin; k < end; ++k)
                if (const DosKey* key = keptName(order[k]); key != nullptr && keyBase(*key) == groupBase)
                    extensions.claim(std::string(dosnames::dosExtension(keyText(*key))));
            for (std::size_t k = begin; k < end; ++k) {
                const std::uint32_t member = order[k];
                if (const DosKey* key = keptName(member)) {
                    dosKeys_[member] = *key;
                    continue;
                }
                std::string dosExt = dosnames::extensionOf(ext(member));
                if (!extensions.claim(dosExt)) {
                    leave(k);
                    continue;
                }
                dosKeys_[member] = keyOf(groupBase, dosExt);
            }
            begin = end;
            continue;
        }

        std::uint32_t first = order[begin];
        for (std::size_t k = begin; k < end; ++k) {
            first = std::min(first, order[k]);
            if (end - begin == 1) break;
            if (!extensions.claim(dosnames::extensionOf(ext(order[k])))) leave(k);
        }
        const std::string_view groupBase = base(first);
        // Upper-cased only where it is looked up: most folders keep no names from before.
        const bool keepsItsBase =
            realBase && (spellsAlias ? take(dosnames::upper(groupBase))
                                     : given.size() == 0 || !given.contains(packedBase(dosnames::upper(groupBase))));
        if (keepsItsBase) {
            for (std::size_t k = begin; k < end; ++k) {
                if ((order[k] & Leaves) != 0) continue;
                // A member with the group's base: a name DOS can hold is its DOS name.
                const std::string_view name = hostName(order[k]);
                DosKey& key = dosKeys_[order[k]];
                if (dosnames::isValid83(name)) {
                    key = DosKey{};
                    for (std::size_t c = 0; c < name.size(); ++c) key[c] = upperChar(name[c]);
                } else {
                    key = keyOf(dosnames::upper(groupBase), dosnames::extensionOf(ext(order[k])));
                }
            }
        } else {
            units.push_back(Unit{first, order[begin], static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)});
        }
        begin = end;
    }
    extensions = {};
    kept = {};

    // The groups came in upper-cased order, which is byte order where names share a case.
    sortMostlySorted(units, [&](const Unit& a, const Unit& b) {
        const std::string_view baseA = base(a.hashEntry);
        const std::string_view baseB = base(b.hashEntry);
        if (baseA != baseB) return baseA < baseB;
        return hostName(a.firstMember) < hostName(b.firstMember);
    });
    for (const Unit& unit : units) {
        const std::string_view hashBase = base(unit.hashEntry);
        std::string alias;
        for (unsigned level = 0; alias.empty(); ++level) {
            const bool last = level == dosnames::MaxAliasLevel;
            for (unsigned attempt = 0; last || attempt < AttemptsPerLevel; ++attempt) {
                std::string candidate = dosnames::aliasBase(hashBase, level, attempt);
                // A level's aliases share one space.
                if (attempt == 0 && !last && spaces.filling(candidate)) break;
                if (!take(candidate)) continue;
                alias = std::move(candidate);
                break;
            }
        }
        if (unit.begin == unit.end) {
            dosKeys_[unit.firstMember] = keyOf(alias, dosnames::extensionOf(ext(unit.firstMember)));
            continue;
        }
        for (std::uint32_t k = unit.begin; k < unit.end; ++k) {
            if ((order[k] & Leaves) != 0) continue;
            dosKeys_[order[k]] = keyOf(alias, dosnames::extensionOf(ext(order[k])));
        }
    }
    for (std::uint32_t& k : order) k &= ~Leaves;
}

void View::add(std::string_view name, std::uint8_t attributes) {
    if (!sorted_) {
        entries_.push_back(arena_->add(name, attributes));
        named_ = false;
        return;
    }
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), name, [this](std::uint32_t h, std::string_view want) {
        const char* rec = arena_->record(h);
        return std::string_view(rec + 2, static_cast<unsigned char>(rec[1])) < want;
    });
    const std::size_t position = static_cast<std::size_t>(at - entries_.begin());
    if (at != entries_.end() && hostName(position) == name) return;
    const std::optional<DosKey> key = named_ ? keyOfNewcomer(name) : std::nullopt;
    entries_.insert(at, arena_->add(name, attributes));
    dosKeys_.insert(dosKeys_.begin() + static_cast<std::ptrdiff_t>(position), key.value_or(DosKey{}));
    if (!named_) return;
    for (std::uint32_t& i : byDos_)
        if (i >= position) ++i;
    if (key) {
        indexNamed(position);
    } else {
        // Named at the next finish(), beside the names the others keep.
        named_ = false;
    }
}

// The DOS name a newcomer can take without another entry's name changing: its group's
// base where its extension is free there; a base DOS can hold that nobody holds; or the
// first of its aliases that nobody holds. None when it must leave its group or its
// real base is held as an alias: the whole folder is named again then, every other
// entry keeping its name.
std::optional<DosKey> View::keyOfNewcomer(std::string_view name) const {
    const std::string_view newBase = dosnames::hostBase(name);
    const std::string ext = dosnames::extensionOf(dosnames::hostExtension(name));
    if (const auto member = findUpperBase(dosnames::upper(newBase))) {
        const DosKey key = keyOf(dosnames::dosBase(dosName(*member)), ext);
        if (findDosKey(key)) return std::nullopt;
        return key;
    }
    if (dosnames::isValidBase(newBase)) {
        const std::string base = dosnames::upper(newBase);
        if (findDosBase(base)) return std::nullopt;
        return keyOf(base, ext);
    }
    // The first free alias, levels passed over as a fresh naming passes them.
    for (unsigned level = 0;; ++level) {
        const bool last = level == dosnames::MaxAliasLevel;
        for (unsigned attempt = 0; last || attempt < AttemptsPerLevel; ++attempt) {
            const std::string alias = dosnames::aliasBase(newBase, level, attempt);
            if (attempt == 0 && !last && spaceFilling(namesInSpaceOf(alias), alias)) break;
            if (!findDosBase(alias)) return keyOf(alias, ext);
        }
    }
}

// How many entries hold a DOS base in the space of `alias` (or with its prefix and a
// longer hash): the names from "PREFIX~" up to the prefix's next character.
std::size_t View::namesInSpaceOf(std::string_view alias) const {
    const std::string_view prefix = alias.substr(0, alias.rfind('~') + 1);
    DosKey from{};
    std::memcpy(from.data(), prefix.data(), prefix.size());
    DosKey to = from;
    ++to[prefix.size() - 1];
    const auto at = [this](const DosKey& key) {
        return std::lower_bound(byDos_.begin(), byDos_.end(), key,
                                [this](std::uint32_t i, const DosKey& k) { return keyLess(dosKeys_[i], k); });
    };
    return static_cast<std::size_t>(at(to) - at(from));
}

// Puts a named entry into the DOS-name index.
void View::indexNamed(std::size_t position) {
    const auto p = static_cast<std::uint32_t>(position);
    const auto at = std::lower_bound(byDos_.begin(), byDos_.end(), p, [this](std::uint32_t i, std::uint32_t q) {
        if (!keyEqual(dosKeys_[i], dosKeys_[q])) return keyLess(dosKeys_[i], dosKeys_[q]);
        return i < q;
    });
    byDos_.insert(at, p);
}

bool View::remove(std::string_view name) {
    const auto found = findHostName(name);
    if (!found) return false;
    const auto position = static_cast<std::uint32_t>(*found);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    dosKeys_.erase(dosKeys_.begin() + static_cast<std::ptrdiff_t>(position));
    if (named_) {
        // The others keep their names: only the index loses the entry.
        byDos_.erase(std::remove(byDos_.begin(), byDos_.end(), position), byDos_.end());
        for (std::uint32_t& i : byDos_)
            if (i > position) --i;
    }
    return true;
}

// Sorts the entries into host byte order, through the DOS keys, which are given only
// afterwards: each holds 8 bytes of its name as a number that orders as they do, and
// its handle, so that most comparisons need not look into the arena. The bytes are
// the first ones after the prefix all names share ("campaign-map-"), which orders
// nothing.
void View::sortByHostName() {
    resizeAfresh(dosKeys_, entries_.size());
    auto head = [](const DosKey& key) {
        std::uint64_t v = 0;
        std::memcpy(&v, key.data(), sizeof v);
        return v;
    };
    auto handle = [](const DosKey& key) {
        std::uint32_t h = 0;
        std::memcpy(&h, key.data() + 8, sizeof h);
        return h;
    };
    std::size_t shared = entries_.empty() ? 0 : hostName(0).size();
    for (std::size_t i = 1; i < entries_.size() && shared > 0; ++i) {
        const std::string_view first = hostName(0), name = hostName(i);
        std::size_t same = 0;
        while (same < shared && same < name.size() && name[same] == first[same]) ++same;
        shared = same;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::string_view name = hostName(i).substr(shared);
        char bytes[8] = {};
        std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), sizeof bytes));
        const std::uint64_t ordered = headOf(bytes);
        std::memcpy(dosKeys_[i].data(), &ordered, sizeof ordered);
        std::memcpy(dosKeys_[i].data() + 8, &entries_[i], sizeof(std::uint32_t));
    }
    std::sort(dosKeys_.begin(), dosKeys_.end(), [&](const DosKey& x, const DosKey& y) {
        if (const std::uint64_t p = head(x), q = head(y); p != q) return p < q;
        const char* a = arena_->record(handle(x));
        const char* b = arena_->record(handle(y));
        return std::string_view(a + 2, static_cast<unsigned char>(a[1])) <
               std::string_view(b + 2, static_cast<unsigned char>(b[1]));
    });
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        entries_[i] = handle(dosKeys_[i]);
        dosKeys_[i] = DosKey{};
    }
    sorted_ = true;
}

// Each entry that the earlier view of the folder holds keeps the DOS name it had there.
void View::keepNamesOf(const View& earlier) {
    if (!earlier.sorted_) return;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (isNamed(dosKeys_[i])) continue;
        if (const auto there = earlier.findHostName(hostName(i)); there && isNamed(earlier.dosKeys_[*there]))
            dosKeys_[i] = earlier.dosKeys_[*there];
    }
}

void View::finish(const View* earlier) {
    if (!sorted_) sortByHostName();
    if (earlier != nullptr) keepNamesOf(*earlier);
    assignDosNames();
    // The naming leaves the index in group order, which is mostly DOS-name order too.
    const auto inDosOrder = [this](std::uint32_t a, std::uint32_t b) {
        if (!keyEqual(dosKeys_[a], dosKeys_[b])) return keyLess(dosKeys_[a], dosKeys_[b]);
        return a < b;
    };
    sortMostlySorted(byDos_, inDosOrder);
    named_ = true;
}

std::optional<std::size_t> View::findDosName(std::string_view canonical) const {
    if (canonical.empty() || canonical.size() > DosKey{}.size()) return std::nullopt;
    DosKey key{};
    std::memcpy(key.data(), canonical.data(), canonical.size());
    return findDosKey(key);
}

std::optional<std::size_t> View::findDosKey(const DosKey& key) const {
    const auto it = std::lower_bound(byDos_.begin(), byDos_.end(), key,
                                     [this](std::uint32_t i, const DosKey& k) { return keyLess(dosKeys_[i], k); });
    if (it == byDos_.end() || !keyEqual(dosKeys_[*it], key)) return std::nullopt;
    return *it;
}

std::optional<std::size_t> View::findHostName(std::string_view name) const {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), name, [this](std::uint32_t h, std::string_view want) {
        const char* rec = arena_->record(h);
        return std::string_view(rec + 2, static_cast<unsigned char>(rec[1])) < want;
    });
    if (it == entries_.end()) return std::nullopt;
    const auto position = static_cast<std::size_t>(it - entries_.begin());
    if (hostName(position) != name) return std::nullopt;
    return position;
}

std::optional<std::size_t> View::findDosBase(std::string_view base) const {
    if (base.empty() || base.size() > 8) return std::nullopt;
    // "BASE" itself, and the names "BASE.EXT" that follow each other in the index.
    std::optional<std::size_t> first = findDosName(base);
    std::string prefix(base);
    prefix.push_back('.');
    const DosKey key = keyOf(prefix, {});
    auto it = std::lower_bound(byDos_.begin(), byDos_.end(), key,
                               [this](std::uint32_t i, const DosKey& k) { return keyLess(dosKeys_[i], k); });
    for (; it != byDos_.end() && dosName(*it).substr(0, prefix.size()) == prefix; ++it)
        if (!first || *it < *first) first = *it;
    return first;
}

std::optional<std::size_t> View::findUpperBase(std::string_view upperBase) const {
    if (upperBase.empty()) return std::nullopt;
    // A base starts its name, followed by nothing or a dot: the names that start so, in
    // any case, are ranges of the host order, narrowed one character at a time (two
    // ranges where a letter comes in both cases).
    struct Range {
        std::size_t begin, end;
    };
    std::vector<Range> ranges{{0, entries_.size()}};
    std::vector<Range> narrowed;
    const auto narrow = [&](std::size_t depth, std::initializer_list<int> bytes) {
        narrowed.clear();
        for (const Range r : ranges) {
            // The names of a range share their first `depth` bytes; a shorter one comes first.
            const auto byteAt = [&](std::size_t i) {
                const std::string_view name = hostName(i);
                return name.size() > depth ? static_cast<unsigned char>(name[depth]) : -1;
            };
            for (const int byte : bytes) {
                std::size_t lo = r.begin, hi = r.end;
                while (lo < hi) {
                    const std::size_t mid = lo + (hi - lo) / 2;
                    if (byteAt(mid) < byte) lo = mid + 1; else hi = mid;
                }
                std::size_t last = lo;
                hi = r.end;
                while (last < hi) {
                    const std::size_t mid = last + (hi - last) / 2;
                    if (byteAt(mid) <= byte) last = mid + 1; else hi = mid;
                }
                if (lo < last) narrowed.push_back({lo, last});
            }
        }
        ranges.swap(narrowed);
    };
    constexpr std::size_t MostRanges = 16;
    std::size_t depth = 0;
    for (; depth < upperBase.size() && !ranges.empty() && ranges.size() <= MostRanges; ++depth) {
        const auto c = static_cast<unsigned char>(upperBase[depth]);
        const int lower = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
        if (lower == c) {
            narrow(depth, {c});
        } else {
            narrow(depth, {c, lower});
        }
    }
    // The whole base matched: the name itself, and the names with a dot next.
    std::vector<Range> candidates;
    if (depth == upperBase.size()) {
        for (const Range r : ranges)
            if (hostName(r.begin).size() == depth) candidates.push_back({r.begin, r.begin + 1});
        narrow(depth, {'.'});
    }
    candidates.insert(candidates.end(), ranges.begin(), ranges.end());
    std::optional<std::size_t> first;
    for (const Range r : candidates) {
        for (std::size_t i = r.begin; i < r.end && (!first || i < *first); ++i) {
            if (compareUpper(dosnames::hostBase(hostName(i)), upperBase) == 0) {
                first = i;
                break;
            }
        }
    }
    return first;
}

namespace {

// The entries of the current directory, or the DOS code of why it cannot be listed.
int readDirectory(View& view) {
    struct Adder final : host::FolderSink {
        View& view;
        explicit Adder(View& v) : view(v) {}
        void entry(std::string_view name, host::Kind kind, bool hidden) override {
            std::uint8_t attributes = kind == host::Kind::Directory ? attr::Directory : attr::Archive;
            if (hidden) attributes |= attr::Hidden;
            view.add(name, attributes);
        }
    } adder(view);
    return host::listCurrentFolder(view.stamp, adder);
}

std::shared_ptr<View> cache;
// The view a reread takes its names from: the last one, until the next is read.
std::shared_ptr<const View> earlier;
std::uint64_t reads = 0;
// The keys taken when the folder's change time was last looked at, for a command and
// for a name the view lacks.
std::uint64_t checkedAtKeys = 0;
std::uint64_t missCheckedAtKeys = 0;
bool missChecked = false;
// Asked at every look-up: kept at hand.
const Keyboard& keys = keyboard();

void readAfresh() {
    std::shared_ptr<const View> names = std::move(earlier);
    earlier.reset();
    if (cache) names = std::move(cache);
    cache.reset();
    auto view = std::make_shared<View>();
    ++reads;
    checkedAtKeys = keys.taken();
    // A folder that cannot be listed is not an empty one: acting on that picture would
    // ask again for files that are there and write over them. Nothing can go on, so
    // the run ends here, whether the caller checks its I/O or not.
    if (const int code = readDirectory(*view); code != 0) runtimeError(code);
    // Names stay with their files, but only in the folder they were given in.
    const bool sameFolder = names && names->stamp.sameFolder(view->stamp);
    view->finish(sameFolder ? names.get() : nullptr);
    names.reset();
    cache = std::move(view);
}

// Whether the current directory's change time moved since the view was read (or
// since the program's own last change), or it is another directory now.
bool folderChanged() {
    host::FolderStamp now;
    if (!host::currentFolderStamp(now)) return true;
    return !(now == cache->stamp);
}

// After the program's own change, which the view has taken in already, the folder as
// it is now is the folder the view shows.
void restamp() {
    host::FolderStamp now;
    if (cache && host::currentFolderStamp(now)) cache->stamp = now;
}

bool isHostPath(std::string_view name) { return host::isPath(name); }

// The view a change of the program's own can be applied to, or none: then the next
// need reads the folder (a path into some folder, or a view a search still holds).
View* editable(std::string_view hostName) {
    if (!cache) return nullptr;
    if (isHostPath(hostName) || cache.use_count() > 1) {
        invalidate();
        return nullptr;
    }
    return cache.get();
}

std::uint8_t createdAttributes(std::string_view hostName) {
    return hostName.front() == '.' ? attr::Archive | attr::Hidden : attr::Archive;
}

}  // namespace

std::shared_ptr<const View> current() {
    if (!cache) {
        readAfresh();
    } else if (const std::uint64_t taken = keys.taken(); taken != checkedAtKeys) {
        // A key may start a command: the folder may have changed while the program
        // waited for it. One look at the folder tells.
        checkedAtKeys = taken;
        if (folderChanged()) readAfresh();
    }
    if (!cache->finished()) cache->finish();
    return cache;
}

bool rereadIfChanged() {
    const std::uint64_t taken = keys.taken();
    if (!cache || (missChecked && missCheckedAtKeys == taken)) return false;
    missChecked = true;
    missCheckedAtKeys = taken;
    if (!folderChanged()) return false;
    readAfresh();
    return true;
}

void noteCreated(std::string_view hostName) {
    if (hostName.empty()) return;
    if (View* view = editable(hostName)) {
        view->add(hostName, createdAttributes(hostName));
        restamp();
    }
}

void noteRemoved(std::string_view hostName) {
    if (View* view = editable(hostName)) {
        view->remove(hostName);
        restamp();
    }
}

void noteRenamed(std::string_view from, std::string_view to) {
    if (to.empty() || editable(from) == nullptr) return;
    if (View* view = editable(to)) {
        view->remove(from);
        view->add(to, createdAttributes(to));
        restamp();
    }
}

bool describe(const char* hostPath, std::uint8_t listed, std::int64_t& size, std::uint8_t& attributes) {
    host::Status status;
    return host::statusOf(hostPath, status) && describeStatus(status, listed, size, attributes);
}

bool describeStatus(const host::Status& status, std::uint8_t listed, std::int64_t& size, std::uint8_t& attributes) {
    if (status.kind == host::Kind::Directory) {
        attributes = attr::Directory;
        size = 0;
    } else if (status.kind == host::Kind::File) {
        attributes = attr::Archive;
        size = status.size;
    } else {
        return false;
    }
    if (status.readOnly) attributes |= attr::ReadOnly;
    if ((listed & attr::Hidden) != 0) attributes |= attr::Hidden;
    return true;
}

int currentDirectoryFailure() { return host::currentFolderFailure(); }

void invalidate() {
    if (cache) earlier = std::move(cache);
    cache.reset();
}

void forget() {
    cache.reset();
    earlier.reset();
    missChecked = false;
}

std::uint64_t directoryReads() { return reads; }

}  // namespace platform::dosview
