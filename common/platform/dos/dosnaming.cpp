#include "platform/dos/dosnaming.hpp"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_set>
#include <utility>

#include "platform/dos/dosnames.hpp"
#include "platform/dos/packedtable.hpp"
#include "platform/dos/viewbuffers.hpp"

namespace platform::dosview {

namespace {

using dosnames::compareUpper;
using dosnames::upperChar;

bool allNameChars(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return dosnames::isNameChar(static_cast<unsigned char>(c)); });
}

// A host extension DOS cannot hold as it is: its DOS form ends in '~'.
bool extensionAliased(std::string_view ext) { return !ext.empty() && (ext.size() > 3 || !allNameChars(ext)); }

std::uint64_t packedBase(std::string_view base) {
    std::uint64_t packed = 0;
    std::memcpy(&packed, base.data(), std::min<std::size_t>(base.size(), sizeof packed));
    return packed;
}

// An alias space as one number: the characters before its hashes ("CAMP" and '~')
// and the hashes' length.
std::uint64_t spaceKey(std::string_view prefix, std::size_t digits) {
    std::uint64_t space = 0;
    for (const char c : prefix) space = (space << 8) | static_cast<unsigned char>(c);
    return (((space << 8) | static_cast<unsigned char>('~')) << 8) | digits;
}

// The alias space a base belongs to; 0 for a base that is no alias.
std::uint64_t aliasSpaceOf(std::string_view base) {
    const std::size_t tilde = base.rfind('~');
    if (tilde == std::string_view::npos) return 0;
    const std::size_t digits = base.size() - tilde - 1;
    if (digits < dosnames::aliasHashLength(0)) return 0;
    return spaceKey(base.substr(0, tilde), digits);
}

// How many aliases there are in a space of `digits` hash characters.
std::uint64_t aliasSpaceSize(std::size_t digits) {
    std::uint64_t size = 1;
    for (std::size_t i = 0; i < digits; ++i) size *= 36;
    return size;
}

// Whether a space of `digits` hash characters holding `taken` aliases is passed over.
bool fills(std::uint64_t taken, std::size_t digits) { return 2 * taken >= aliasSpaceSize(digits); }

// The alias bases taken in each space while a folder is named.
class AliasSpaces {
public:
    void count(std::uint64_t space) {
        if (space != 0) {
            bool added = false;
            ++taken_.at(space, added);
        }
    }
    bool filling(std::uint64_t space, std::size_t digits) const {
        const std::uint32_t* taken = taken_.find(space);
        return taken != nullptr && fills(*taken, digits);
    }

private:
    PackedTable<std::uint32_t> taken_;
};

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

// The key of a DOS base and the DOS form of a host extension: written in place where
// DOS holds the extension as it is (upper-cased), as nearly every file's is.
DosKey keyWithHostExtension(std::string_view dosBase, std::string_view hostExt) {
    if (hostExt.size() > 3 || !allNameChars(hostExt)) return keyOf(dosBase, dosnames::extensionOf(hostExt));
    DosKey key = keyOf(dosBase, {});
    if (hostExt.empty()) return key;
    std::size_t at = std::min<std::size_t>(dosBase.size(), 8);
    key[at++] = '.';
    for (const char c : hostExt) key[at++] = upperChar(c);
    return key;
}

// Marks, in the group order, a member that leaves its group for an alias of its own.
constexpr std::uint32_t Leaves = 0x8000'0000u;

// One naming of a folder, in its phases: the kept names set apart, the entries sorted
// into groups, each group named or queued for an alias, the aliases given.
class FolderNaming {
public:
    FolderNaming(const HostNames& names, std::vector<DosKey>& keys, std::vector<std::uint32_t>& order)
        : names_(names), keys_(keys.data()), order_(order), n_(static_cast<std::uint32_t>(names.size())) {}

    void run() {
        nameAllButAliases();
        giveAll();
    }

    // Every entry named but those that wait for an alias, whose keys then tell their
    // unit's place in the order the aliases are given in. `recordGiven`: the units
    // given an alias base are remembered by it, for givenBase().
    void nameAllButAliases(bool recordGiven = false) {
        setKeptNamesApart();
        sortIntoGroups();
        for (std::size_t begin = 0; begin < n_;) {
            std::size_t end = begin + 1;
            while (end < n_ && sameGroup(order_[begin], order_[end])) ++end;
            nameGroup(begin, end);
            begin = end;
        }
        // Not needed for the aliases: their memory goes first.
        extensions_ = {};
        kept_ = {};
        queueAliases();
        if (recordGiven) unitsByBase_ = PackedTable<std::uint32_t>(64);
        recordGiven_ = recordGiven;
        if (units_.empty()) finishOrder();
    }

    bool done() const { return nextUnit_ == units_.size(); }

    void giveFor(const DosKey& waiting) {
        std::uint32_t unit = 0;
        std::memcpy(&unit, waiting.data() + 8, sizeof unit);
        giveThrough(unit - 1);
    }

    // The rest at once: nothing asks which unit holds an alias base after that.
    void giveAll() {
        recordGiven_ = false;
        unitsByBase_ = PackedTable<std::uint32_t>(0);
        if (!units_.empty()) giveThrough(units_.size() - 1);
    }

    std::vector<std::uint32_t> named() const {
        std::vector<std::uint32_t> entries;
        for (const std::uint32_t k : order_)
            if (isNamed(keys_[k & ~Leaves])) entries.push_back(k & ~Leaves);
        return entries;
    }

    std::vector<std::uint32_t> givenBase(std::string_view alias) const {
        std::vector<std::uint32_t> members;
        if (const std::uint32_t* unit = recordGiven_ ? unitsByBase_.find(packedBase(alias)) : nullptr)
            forEachMember(units_[*unit], [&](std::uint32_t member) { members.push_back(member); });
        return members;
    }

private:
    // Units that take an alias: a group's members that stay (a range of the order,
    // less the members marked as leaving), or one member that left.
    struct Unit {
        std::uint32_t hashEntry;    // whose host base the alias is made from
        std::uint32_t firstMember;  // breaks ties between equal bases
        std::uint32_t begin, end;   // the group's range; begin == end: firstMember alone
    };

    std::string_view hostName(std::uint32_t i) const { return names_[i]; }
    std::string_view base(std::uint32_t i) const { return dosnames::hostBase(names_[i]); }
    std::string_view ext(std::uint32_t i) const { return dosnames::hostExtension(names_[i]); }

    // The names that stay, set apart: the keys hold sort keys for a while. Their bases
    // are taken.
    void setKeptNamesApart() {
        for (std::uint32_t i = 0; i < n_; ++i)
            if (isNamed(keys_[i])) kept_.emplace_back(i, keys_[i]);
        given_ = PackedTable<std::uint8_t>(kept_.size());
        for (const auto& pair : kept_) take(keyBase(pair.second));
    }

    const DosKey* keptName(std::uint32_t i) const {
        if (kept_.empty()) return nullptr;
        const auto it = std::lower_bound(kept_.begin(), kept_.end(), i,
                                         [](const auto& pair, std::uint32_t want) { return pair.first < want; });
        return it != kept_.end() && it->first == i ? &it->second : nullptr;
    }

    // A base is taken when a named entry holds it, a group's host base is a name DOS
    // can hold (an alias never takes a real name's place), or an alias was given
    // already. False when it was taken already.
    bool take(std::string_view dosBase) { return take(dosBase, aliasSpaceOf(dosBase)); }
    bool take(std::string_view dosBase, std::uint64_t space) {
        if (!given_.insert(packedBase(dosBase))) return false;
        spaces_.count(space);
        return true;
    }

    // Sorted by group (upper-cased base), names with an extension DOS can hold first,
    // then host order. The keys hold each entry's sort key meanwhile: the first 8
    // characters of its upper-cased base, whether the base is longer (so that only
    // then the whole bases are compared) and whether its extension is aliased.
    void sortIntoGroups() {
        resizeAfresh(order_, n_);
        std::iota(order_.begin(), order_.end(), 0u);
        for (std::uint32_t i = 0; i < n_; ++i) {
            const std::string_view b = base(i);
            DosKey& key = keys_[i];
            key = DosKey{};
            for (std::size_t k = 0; k < b.size() && k < 8; ++k) key[k] = upperChar(b[k]);
            key[8] = b.size() > 8 ? 1 : 0;
            key[9] = extensionAliased(ext(i)) ? 1 : 0;
        }
        // Host byte order is the group order already when the names share one case.
        sortMostlySorted(order_, [this](std::uint32_t a, std::uint32_t b) {
            const DosKey& x = keys_[a];
            const DosKey& y = keys_[b];
            if (const std::uint64_t p = headOf(x.data()), q = headOf(y.data()); p != q) return p < q;
            if (x[8] != 0 || y[8] != 0) {
                if (const int c = compareUpper(base(a), base(b)); c != 0) return c < 0;
            }
            if (x[9] != y[9]) return x[9] < y[9];
            return a < b;
        });
    }

    // The sort keys tell most groups apart: equal bases of up to 8 bytes have equal
    // keys; only longer ones are compared whole.
    bool sameGroup(std::uint32_t a, std::uint32_t b) const {
        const DosKey& x = keys_[a];
        const DosKey& y = keys_[b];
        if (headOf(x.data()) != headOf(y.data()) || x[8] != y[8]) return false;
        return x[8] == 0 || compareUpper(base(a), base(b)) == 0;
    }

    // Member k of the order leaves its group for an alias of its own.
    void leave(std::size_t k) {
        const std::uint32_t member = order_[k];
        order_[k] |= Leaves;
        units_.push_back(Unit{member, member, 0, 0});
    }

    void nameGroup(std::size_t begin, std::size_t end) {
        extensions_.reset(end - begin);
        const DosKey* named = nullptr;
        for (std::size_t k = begin; k < end && named == nullptr; ++k) named = keptName(order_[k]);
        // A real base spelling an alias is held against the aliases (all of which
        // hold a '~'), whether its group keeps it or not.
        const std::string_view hostGroupBase = base(order_[begin]);
        const bool realBase = dosnames::isValidBase(hostGroupBase);
        const bool spellsAlias = realBase && hostGroupBase.find('~') != std::string_view::npos;
        if (named != nullptr) {
            if (spellsAlias) take(dosnames::upper(hostGroupBase));
            joinKeptNames(begin, end, std::string(keyBase(*named)));
        } else {
            nameNewGroup(begin, end, realBase, spellsAlias);
        }
    }

    // A group with named members: they keep their names, the others join the first
    // one's base where their extension is free there.
    void joinKeptNames(std::size_t begin, std::size_t end, const std::string& groupBase) {
        for (std::size_t k = begin; k < end; ++k)
            if (const DosKey* key = keptName(order_[k]); key != nullptr && keyBase(*key) == groupBase)
                extensions_.claim(std::string(dosnames::dosExtension(keyText(*key))));
        for (std::size_t k = begin; k < end; ++k) {
            const std::uint32_t member = order_[k];
            if (const DosKey* key = keptName(member)) {
                keys_[member] = *key;
                continue;
            }
            std::string dosExt = dosnames::extensionOf(ext(member));
            if (!extensions_.claim(dosExt)) {
                leave(k);
                continue;
            }
            keys_[member] = keyOf(groupBase, dosExt);
        }
    }

    // A group of newcomers keeps its base where DOS can hold it and nobody holds it;
    // else it waits for an alias. A member whose extension another one has leaves.
    void nameNewGroup(std::size_t begin, std::size_t end, bool realBase, bool spellsAlias) {
        std::uint32_t first = order_[begin];
        for (std::size_t k = begin; k < end; ++k) {
            first = std::min(first, order_[k]);
            if (end - begin == 1) break;
            if (!extensions_.claim(dosnames::extensionOf(ext(order_[k])))) leave(k);
        }
        const std::string_view groupBase = base(first);
        // Upper-cased only where it is looked up: most folders keep no names from before.
        const bool keepsItsBase =
            realBase && (spellsAlias ? take(dosnames::upper(groupBase))
                                     : given_.size() == 0 || !given_.contains(packedBase(dosnames::upper(groupBase))));
        if (!keepsItsBase) {
            units_.push_back(Unit{first, order_[begin], static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)});
            return;
        }
        for (std::size_t k = begin; k < end; ++k) {
            if ((order_[k] & Leaves) != 0) continue;
            // A member with the group's base: a name DOS can hold is its DOS name.
            const std::string_view name = hostName(order_[k]);
            DosKey& key = keys_[order_[k]];
            if (dosnames::isValid83(name)) {
                key = DosKey{};
                for (std::size_t c = 0; c < name.size(); ++c) key[c] = upperChar(name[c]);
            } else {
                key = keyOf(dosnames::upper(groupBase), dosnames::extensionOf(ext(order_[k])));
            }
        }
    }

    // The first alias of a host base that nobody has, levels passed over where their
    // space fills.
    std::string freeAlias(std::string_view hashBase) {
        const dosnames::AliasBases aliases(hashBase);
        for (unsigned level = 0;; ++level) {
            const bool last = level == dosnames::MaxAliasLevel;
            // A level's aliases share one space.
            const std::size_t digits = dosnames::aliasHashLength(level);
            const std::uint64_t space = spaceKey(aliases.prefix(level), digits);
            if (!last && spaces_.filling(space, digits)) continue;
            for (unsigned attempt = 0; last || attempt < AttemptsPerLevel; ++attempt) {
                std::string candidate = aliases.at(level, attempt);
                if (take(candidate, space)) return candidate;
            }
        }
    }

    // The units in the order their aliases are given: the groups came in upper-cased
    // order, which is byte order where names share a case. Each waiting entry's key
    // tells its unit (counted from 1, so that the key is never all zero).
    void queueAliases() {
        sortMostlySorted(units_, [this](const Unit& a, const Unit& b) {
            const std::string_view baseA = base(a.hashEntry);
            const std::string_view baseB = base(b.hashEntry);
            if (const int c = baseA.compare(baseB); c != 0) return c < 0;
            return hostName(a.firstMember) < hostName(b.firstMember);
        });
        // Room for every alias at once: the table is not grown (and copied) on the way.
        given_.reserve(given_.size() + units_.size());
        for (std::size_t u = 0; u < units_.size(); ++u) {
            DosKey waiting{};
            const auto place = static_cast<std::uint32_t>(u + 1);
            std::memcpy(waiting.data() + 8, &place, sizeof place);
            forEachMember(units_[u], [&](std::uint32_t member) { keys_[member] = waiting; });
        }
    }

    template <typename Visit>
    void forEachMember(const Unit& unit, const Visit& visit) const {
        if (unit.begin == unit.end) {
            visit(unit.firstMember);
            return;
        }
        for (std::uint32_t k = unit.begin; k < unit.end; ++k)
            if ((order_[k] & Leaves) == 0) visit(order_[k]);
    }

    // The aliases of the units up to `last`, in order.
    void giveThrough(std::size_t last) {
        if (done()) return;
        for (; nextUnit_ <= last && nextUnit_ < units_.size(); ++nextUnit_) {
            const Unit& unit = units_[nextUnit_];
            const std::string alias = freeAlias(base(unit.hashEntry));
            if (recordGiven_) {
                bool added = false;
                unitsByBase_.at(packedBase(alias), added) = static_cast<std::uint32_t>(nextUnit_);
            }
            forEachMember(unit, [&](std::uint32_t member) { keys_[member] = keyWithHostExtension(alias, ext(member)); });
        }
        if (done()) finishOrder();
    }

    // Every entry named: the order holds the entries alone.
    void finishOrder() {
        for (std::uint32_t& k : order_) k &= ~Leaves;
    }

    const HostNames names_;
    DosKey* const keys_;  // one for each name: never resized while naming
    std::vector<std::uint32_t>& order_;
    const std::uint32_t n_;
    std::vector<std::pair<std::uint32_t, DosKey>> kept_;
    PackedTable<std::uint8_t> given_;
    AliasSpaces spaces_;
    std::vector<Unit> units_;
    std::size_t nextUnit_ = 0;
    bool recordGiven_ = false;
    PackedTable<std::uint32_t> unitsByBase_;  // alias base -> unit, where recorded
    ExtensionsInUse extensions_;
};

}  // namespace

bool spaceFilling(std::uint64_t taken, std::string_view alias) {
    return fills(taken, alias.size() - alias.rfind('~') - 1);
}

void nameFolder(const HostNames& names, std::vector<DosKey>& keys, std::vector<std::uint32_t>& order) {
    FolderNaming(names, keys, order).run();
}

class PendingAliases::Naming {
public:
    Naming(const HostNames& names, std::vector<DosKey>& keys) : naming(names, keys, order) {}
    std::vector<std::uint32_t> order;
    FolderNaming naming;
};

PendingAliases::PendingAliases(const HostNames& names, std::vector<DosKey>& keys)
    : naming_(std::make_unique<Naming>(names, keys)) {
    naming_->naming.nameAllButAliases(true);
}

PendingAliases::~PendingAliases() = default;

bool PendingAliases::done() const { return naming_->naming.done(); }

void PendingAliases::giveFor(const DosKey& waiting) { naming_->naming.giveFor(waiting); }

void PendingAliases::giveAll() { naming_->naming.giveAll(); }

std::vector<std::uint32_t> PendingAliases::takeOrder() { return std::move(naming_->order); }

std::vector<std::uint32_t> PendingAliases::named() const { return naming_->naming.named(); }

std::vector<std::uint32_t> PendingAliases::givenBase(std::string_view base) const {
    return naming_->naming.givenBase(base);
}

}  // namespace platform::dosview
