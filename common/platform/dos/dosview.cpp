#include "platform/dos/dosview.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "platform/charset/asciicase.hpp"
#include "platform/dos/dosattr.hpp"
#include "platform/dos/dosnames.hpp"
#include "platform/dos/dosnaming.hpp"
#include "platform/dos/namearena.hpp"
#include "platform/dos/viewbuffers.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/pc/runtime.hpp"

namespace platform::dosview {

View::View() : arena_(std::make_unique<NameArena>()) {}
View::~View() = default;

const char* View::record(std::size_t i) const { return arena_->record(handleOf(i)); }

std::string_view View::hostName(std::size_t i) const { return arena_->name(handleOf(i)); }

const char* View::hostPath(std::size_t i) const { return record(i) + 2; }

std::uint8_t View::attr(std::size_t i) const { return static_cast<std::uint8_t>(record(i)[0]) & ~GoneMark; }

void View::add(std::string_view name, std::uint8_t attributes) {
    if (!sorted_) {
        entries_.push_back(arena_->add(name, attributes));
        named_ = false;
        return;
    }
    // The newcomer's name is chosen among those of the entries that are there, all named.
    complete();
    dropGone();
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

// The index's order: by DOS key, equal keys (a gone entry's and a newcomer's) by position.
bool View::inDosOrder(std::uint32_t a, std::uint32_t b) const {
    if (!keyEqual(dosKeys_[a], dosKeys_[b])) return keyLess(dosKeys_[a], dosKeys_[b]);
    return a < b;
}

// Puts a named entry into the DOS-name index.
void View::indexNamed(std::size_t position) {
    const auto p = static_cast<std::uint32_t>(position);
    const auto at = std::lower_bound(byDos_.begin(), byDos_.end(), p,
                                     [this](std::uint32_t i, std::uint32_t q) { return inDosOrder(i, q); });
    byDos_.insert(at, p);
}

bool View::remove(std::string_view name) {
    const auto found = findHostName(name);
    if (!found) return false;
    // The others keep their names and positions; the index keeps the entry, passed over.
    arena_->setAttr(handleOf(*found), static_cast<std::uint8_t>(record(*found)[0]) | GoneMark);
    gone_.push_back(static_cast<std::uint32_t>(*found));
    return true;
}

// Drops the gone entries, moving each run of the others up over the gone ones before
// it, and renumbers the index to match: from the sorted positions, not the records,
// which lie all over the arena.
void View::dropGone() {
    if (gone_.empty()) return;
    std::sort(gone_.begin(), gone_.end());
    const auto at = [](auto& v, std::size_t i) { return v.begin() + static_cast<std::ptrdiff_t>(i); };
    std::size_t to = gone_.front();
    for (std::size_t k = 0; k < gone_.size(); ++k) {
        const std::size_t from = gone_[k] + 1;
        const std::size_t end = k + 1 < gone_.size() ? gone_[k + 1] : entries_.size();
        std::move(at(entries_, from), at(entries_, end), at(entries_, to));
        std::move(at(dosKeys_, from), at(dosKeys_, end), at(dosKeys_, to));
        to += end - from;
    }
    entries_.resize(to);
    dosKeys_.resize(to);
    std::size_t indexed = 0;
    if (gone_.size() == 1) {
        // The usual case: one entry went since the last change.
        const std::uint32_t g = gone_.front();
        for (const std::uint32_t p : byDos_)
            if (p != g) byDos_[indexed++] = p > g ? p - 1 : p;
    } else {
        for (const std::uint32_t p : byDos_) {
            const auto before = std::lower_bound(gone_.begin(), gone_.end(), p);
            if (before != gone_.end() && *before == p) continue;
            byDos_[indexed++] = p - static_cast<std::uint32_t>(before - gone_.begin());
        }
    }
    byDos_.resize(indexed);
    gone_.clear();
}

namespace {

// A sort key of a host name: 8 of its bytes from `depth` on as a number that orders as
// they do (NULs past its end, so that a shorter name comes first), and its handle.
DosKey hostSortKey(std::string_view name, std::size_t depth, std::uint32_t handle) {
    char bytes[8] = {};
    if (depth < name.size()) std::memcpy(bytes, name.data() + depth, std::min<std::size_t>(name.size() - depth, sizeof bytes));
    const std::uint64_t ordered = headOf(bytes);
    DosKey key;
    std::memcpy(key.data(), &ordered, sizeof ordered);
    std::memcpy(key.data() + 8, &handle, sizeof handle);
    return key;
}

unsigned char firstByte(std::string_view name) { return name.empty() ? 0 : static_cast<unsigned char>(name.front()); }

std::uint64_t sortHead(const DosKey& key) {
    std::uint64_t v = 0;
    std::memcpy(&v, key.data(), sizeof v);
    return v;
}

std::uint32_t sortHandle(const DosKey& key) {
    std::uint32_t h = 0;
    std::memcpy(&h, key.data() + 8, sizeof h);
    return h;
}

// Sorts keys by their heads, a byte at a time from the first, each byte's keys put in
// place by swaps (no buffer beside them), a few keys by insertion. Names in no order
// of the folder's listing (ext4 lists them by a hash) cost a comparison sort a
// mispredicted branch at every other step.
void sortByHeads(DosKey* first, DosKey* last, unsigned shift) {
    const auto n = static_cast<std::size_t>(last - first);
    if (n <= 32) {
        for (DosKey* i = first + 1; i < last; ++i)
            for (DosKey* j = i; j > first && sortHead(*j) < sortHead(*(j - 1)); --j) std::swap(*j, *(j - 1));
        return;
    }
    const auto digit = [shift](const DosKey& key) { return static_cast<std::size_t>((sortHead(key) >> shift) & 0xff); };
    // Where each byte's keys end, and where the next of them goes: 2 KiB of stack at
    // each of the (at most 8) levels, as a sort of few names touches no more.
    std::array<std::uint32_t, 256> end{}, next{};
    for (const DosKey* k = first; k < last; ++k) ++end[digit(*k)];
    if (end[digit(*first)] == n) {
        if (shift > 0) sortByHeads(first, last, shift - 8);
        return;
    }
    for (std::size_t b = 0, at = 0; b < 256; ++b) {
        next[b] = static_cast<std::uint32_t>(at);
        at += end[b];
        end[b] = static_cast<std::uint32_t>(at);
    }
    for (std::size_t b = 0; b < 256; ++b) {
        while (next[b] < end[b]) {
            DosKey key = first[next[b]];
            for (std::size_t d = digit(key); d != b; d = digit(key)) std::swap(key, first[next[d]++]);
            first[next[b]++] = key;
        }
    }
    if (shift == 0) return;
    for (std::size_t b = 0, at = 0; b < 256; at = end[b], ++b)
        if (end[b] - at > 1) sortByHeads(first + at, first + end[b], shift - 8);
}

}  // namespace

// Sorts keys [begin, end), whose names share their first `depth` bytes: by the 8
// bytes after the prefix they all share, then each run of keys that are equal there
// the same way. So the prefix that many names share ("campaign-map-") is passed over
// once, and no comparison looks into the arena.
void View::sortHostKeys(std::size_t begin, std::size_t end, std::size_t depth) {
    const std::string_view one = arena_->name(sortHandle(dosKeys_[begin]));
    std::size_t shared = one.size();
    for (std::size_t i = begin + 1; i < end && shared > depth; ++i) {
        const std::string_view name = arena_->name(sortHandle(dosKeys_[i]));
        std::size_t same = depth;
        while (same < shared && same < name.size() && name[same] == one[same]) ++same;
        shared = same;
    }
    // Names that end where they all agree are one name (a folder holds it once).
    if (shared == one.size() && std::all_of(dosKeys_.begin() + static_cast<std::ptrdiff_t>(begin + 1),
                                            dosKeys_.begin() + static_cast<std::ptrdiff_t>(end), [&](const DosKey& key) {
                                                return arena_->name(sortHandle(key)).size() == shared;
                                            }))
        return;
    const auto first = dosKeys_.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = dosKeys_.begin() + static_cast<std::ptrdiff_t>(end);
    for (auto it = first; it != last; ++it) *it = hostSortKey(arena_->name(sortHandle(*it)), shared, sortHandle(*it));
    // A folder may list its names in order already (as some file systems do): then one
    // look at them is all the sort costs.
    const auto byHead = [](const DosKey& x, const DosKey& y) { return sortHead(x) < sortHead(y); };
    if (!std::is_sorted(first, last, byHead)) sortByHeads(&*first, &*first + (end - begin), 56);
    for (std::size_t run = begin; run < end;) {
        std::size_t runEnd = run + 1;
        while (runEnd < end && sortHead(dosKeys_[runEnd]) == sortHead(dosKeys_[run])) ++runEnd;
        if (runEnd - run > 1) sortHostKeys(run, runEnd, shared + 8);
        run = runEnd;
    }
}

// Sorts the entries into host byte order, through the DOS keys, which are given only
// afterwards: placed by their first byte (a count of each), then each byte's names
// sorted by the bytes after the prefix they share.
void View::sortByHostName() {
    resizeAfresh(dosKeys_, entries_.size());
    std::array<std::size_t, 257> start{};
    for (const std::uint32_t handle : entries_) ++start[firstByte(arena_->name(handle)) + 1u];
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    std::array<std::size_t, 256> next{};
    std::copy(start.begin(), start.end() - 1, next.begin());
    for (const std::uint32_t handle : entries_) {
        DosKey& key = dosKeys_[next[firstByte(arena_->name(handle))]++];
        std::memcpy(key.data() + 8, &handle, sizeof handle);
    }
    for (std::size_t b = 0; b < 256; ++b)
        if (start[b + 1] - start[b] > 1) sortHostKeys(start[b], start[b + 1], 1);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        entries_[i] = sortHandle(dosKeys_[i]);
        dosKeys_[i] = DosKey{};
    }
    sorted_ = true;
}

// Each entry that the earlier view of the folder holds keeps the DOS name it had there.
void View::keepNamesOf(const View& earlier) {
    if (!earlier.sorted_) return;
    earlier.complete();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (isNamed(dosKeys_[i])) continue;
        if (const auto there = earlier.findHostName(hostName(i)); there && isNamed(earlier.dosKeys_[*there]))
            dosKeys_[i] = earlier.dosKeys_[*there];
    }
}

void View::finish(const View* earlier) {
    if (!sorted_) sortByHostName();
    complete();
    dropGone();
    if (earlier != nullptr) keepNamesOf(*earlier);
    pending_ = std::make_unique<PendingAliases>(HostNames(*arena_, entries_), dosKeys_);
    named_ = true;
    if (pending_->done()) {
        byDos_ = pending_->takeOrder();
        pending_.reset();
        sortIndex();
        return;
    }
    // Until the aliases are given, the index holds the entries named already.
    byDos_ = pending_->named();
    const auto inOrder = [this](std::uint32_t a, std::uint32_t b) { return inDosOrder(a, b); };
    if (!sortIfMostlySorted(byDos_, inOrder)) std::sort(byDos_.begin(), byDos_.end(), inOrder);
}

// The index of every entry, from the naming's group order, which is mostly DOS-name
// order too.
void View::sortIndex() const {
    const auto inOrder = [this](std::uint32_t a, std::uint32_t b) { return inDosOrder(a, b); };
    if (!sortIfMostlySorted(byDos_, inOrder)) sortIndexByKeys();
}

void View::complete() const {
    if (!pending_) return;
    pending_->giveAll();
    byDos_ = pending_->takeOrder();
    pending_.reset();
    sortIndex();
}

// The DOS-name index sorted by a radix sort of the keys beside their entries, a byte
// at a time from the last, each pass stable and those of a byte all keys share left
// out: where the DOS names are in no order of the host names (aliases), a comparison
// sort mispredicts half its branches. Its two buffers take less than the tables the
// naming has freed just before.
void View::sortIndexByKeys() const {
    struct Keyed {
        std::uint64_t head;
        std::uint32_t tail, entry;
    };
    const std::size_t n = dosKeys_.size();
    if (n == 0) return;
    const auto digit = [](const Keyed& k, unsigned byte) {
        return static_cast<std::size_t>(byte < 4 ? (k.tail >> (8 * byte)) & 0xff : (k.head >> (8 * (byte - 4))) & 0xff);
    };
    // In entry order, so that equal keys (none in a named view) stay in it. The counts
    // of every byte's values, which no pass changes, are taken at once.
    std::vector<Keyed> from(n), to(n);
    std::array<std::array<std::uint32_t, 256>, 12> counts{};
    for (std::size_t i = 0; i < n; ++i) {
        from[i] = {headOf(dosKeys_[i].data()), tailOf(dosKeys_[i].data()), static_cast<std::uint32_t>(i)};
        for (unsigned byte = 0; byte < 12; ++byte) ++counts[byte][digit(from[i], byte)];
    }
    for (unsigned byte = 0; byte < 12; ++byte) {
        std::array<std::uint32_t, 256>& count = counts[byte];
        if (count[digit(from[0], byte)] == n) continue;
        std::uint32_t at = 0;
        for (std::uint32_t& c : count) at += std::exchange(c, at);
        for (const Keyed& k : from) to[count[digit(k, byte)]++] = k;
        from.swap(to);
    }
    for (std::size_t i = 0; i < n; ++i) byDos_[i] = from[i].entry;
}

std::optional<std::size_t> View::findDosName(std::string_view canonical) const {
    if (canonical.empty() || canonical.size() > DosKey{}.size()) return std::nullopt;
    DosKey key{};
    std::memcpy(key.data(), canonical.data(), canonical.size());
    return findDosKey(key);
}

std::optional<std::size_t> View::findIndexed(const DosKey& key) const {
    const auto it = std::lower_bound(byDos_.begin(), byDos_.end(), key,
                                     [this](std::uint32_t i, const DosKey& k) { return keyLess(dosKeys_[i], k); });
    for (auto at = it; at != byDos_.end() && keyEqual(dosKeys_[*at], key); ++at)
        if (!gone(*at)) return *at;
    return std::nullopt;
}

std::optional<std::size_t> View::findDosKey(const DosKey& key) const {
    if (const auto found = findIndexed(key); found || !pending_) return found;
    // Not among the names given at once: an alias (which always holds a '~') given
    // since, to the entries of one group, or one still to give.
    const std::string_view base = keyBase(key);
    if (base.find('~') == std::string_view::npos) return std::nullopt;
    const std::vector<std::uint32_t> holders = pending_->givenBase(base);
    if (!holders.empty()) {
        for (const std::uint32_t i : holders)
            if (keyEqual(dosKeys_[i], key) && !gone(i)) return i;
        return std::nullopt;
    }
    complete();
    return findIndexed(key);
}

std::optional<std::size_t> View::findHostName(std::string_view name) const {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), name, [this](std::uint32_t h, std::string_view want) {
        const char* rec = arena_->record(h);
        return std::string_view(rec + 2, static_cast<unsigned char>(rec[1])) < want;
    });
    if (it == entries_.end()) return std::nullopt;
    const auto position = static_cast<std::size_t>(it - entries_.begin());
    if (hostName(position) != name || gone(position)) return std::nullopt;
    return position;
}

std::optional<std::size_t> View::findDosBase(std::string_view base) const {
    if (base.empty() || base.size() > 8) return std::nullopt;
    complete();
    // "BASE" itself, and the names "BASE.EXT" that follow each other in the index.
    std::optional<std::size_t> first = findDosName(base);
    std::string prefix(base);
    prefix.push_back('.');
    const DosKey key = keyOf(prefix, {});
    auto it = std::lower_bound(byDos_.begin(), byDos_.end(), key,
                               [this](std::uint32_t i, const DosKey& k) { return keyLess(dosKeys_[i], k); });
    for (; it != byDos_.end() && dosName(*it).substr(0, prefix.size()) == prefix; ++it)
        if (!gone(*it) && (!first || *it < *first)) first = *it;
    return first;
}

namespace {

// Entries [begin, end) of the host order.
struct HostRange {
    std::size_t begin, end;
};

// The part of `r` (whose names share their first `depth` bytes, so that they are in
// the order of the byte at `depth`, a shorter name first) whose byte at `depth` is
// `byte`; empty when none is.
template <typename NameAt>
HostRange rangeWithByte(HostRange r, std::size_t depth, int byte, const NameAt& nameAt) {
    const auto byteAt = [&](std::size_t i) {
        const std::string_view name = nameAt(i);
        return name.size() > depth ? static_cast<unsigned char>(name[depth]) : -1;
    };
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
    return {lo, last};
}

// Each range narrowed to the names whose byte at `depth` is one of `bytes`.
template <typename NameAt>
void narrowRanges(std::vector<HostRange>& ranges, std::size_t depth, std::initializer_list<int> bytes,
                  const NameAt& nameAt) {
    std::vector<HostRange> narrowed;
    for (const HostRange r : ranges) {
        for (const int byte : bytes) {
            const HostRange part = rangeWithByte(r, depth, byte, nameAt);
            if (part.begin < part.end) narrowed.push_back(part);
        }
    }
    ranges.swap(narrowed);
}

}  // namespace

std::optional<std::size_t> View::findUpperBase(std::string_view upperBase) const {
    if (upperBase.empty()) return std::nullopt;
    // A base starts its name, followed by nothing or a dot: the names that start so, in
    // any case, are ranges of the host order, narrowed one character at a time (two
    // ranges where a letter comes in both cases), while they are few.
    const auto nameAt = [this](std::size_t i) { return hostName(i); };
    std::vector<HostRange> ranges{{0, entries_.size()}};
    constexpr std::size_t MostRanges = 16;
    std::size_t depth = 0;
    for (; depth < upperBase.size() && !ranges.empty() && ranges.size() <= MostRanges; ++depth) {
        const auto c = static_cast<unsigned char>(upperBase[depth]);
        const auto lower = static_cast<unsigned char>(lowerChar(static_cast<char>(c)));
        if (lower == c) {
            narrowRanges(ranges, depth, {c}, nameAt);
        } else {
            narrowRanges(ranges, depth, {c, lower}, nameAt);
        }
    }
    // The whole base matched: the name itself, and the names with a dot next.
    std::vector<HostRange> candidates;
    if (depth == upperBase.size()) {
        for (const HostRange r : ranges)
            if (hostName(r.begin).size() == depth) candidates.push_back({r.begin, r.begin + 1});
        narrowRanges(ranges, depth, {'.'}, nameAt);
    }
    candidates.insert(candidates.end(), ranges.begin(), ranges.end());
    // The first in host order of the names whose base is the one asked for.
    std::optional<std::size_t> first;
    for (const HostRange r : candidates) {
        for (std::size_t i = r.begin; i < r.end && (!first || i < *first); ++i) {
            if (!gone(i) && dosnames::compareUpper(dosnames::hostBase(hostName(i)), upperBase) == 0) {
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
std::uint64_t readAtKeys = 0;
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
    checkedAtKeys = readAtKeys = keys.taken();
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
    if (!cache) return;
    if ((host::listedFolderStamp(now) && now.sameFolder(cache->stamp)) || host::currentFolderStamp(now))
        cache->stamp = now;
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

std::shared_ptr<const View> forSearch() {
    if (cache && readAtKeys != keys.taken()) invalidate();
    return current();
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
