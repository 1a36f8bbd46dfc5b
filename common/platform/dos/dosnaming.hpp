// How the entries of a folder get their DOS names: from the host names alone and the
// names some of them were given before, with no look at the disk. The DOS view holds
// the result; a test can name any folder it can spell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/dos/doskey.hpp"
#include "platform/dos/namearena.hpp"

namespace platform::dosview {

// The host names of a folder as the naming reads them: in host byte order, each a
// handle into the arena that holds it.
class HostNames {
public:
    HostNames(const NameArena& arena, const std::vector<std::uint32_t>& handles)
        : arena_(&arena), handles_(handles.data()), size_(handles.size()) {}
    std::size_t size() const { return size_; }
    std::string_view operator[](std::size_t i) const { return arena_->name(handles_[i]); }

private:
    // Held by pointer: the naming looks a name up for nearly every step it takes.
    const NameArena* arena_;
    const std::uint32_t* handles_;
    std::size_t size_;
};

// Gives every entry whose key is zero its DOS name. `keys` holds a key for each host
// name: the names entries keep (given by an earlier view of the folder, or before a
// change of the program's) and zero for the others. `order` is left holding the
// entries in group order, which is mostly DOS-name order: the view sorts it into its
// index, so that naming costs little more memory than the names themselves.
//
// An entry named already keeps its name. A DOS base belongs to one host base only, so
// a map and its companions always pair with each other and with no other file.
//  - Host bases that differ only in case form one group. In a group, names whose
//    extension DOS can hold come first; a file whose DOS name an earlier member of its
//    group already has ("MAP1.PUD" and "map1.pud") takes an alias of its own.
//  - A group with named members gives its newcomers the DOS base of the first of them.
//  - Other groups whose base DOS can hold keep it (upper-cased), so that an alias never
//    takes a real name's place, unless a named entry holds it as its alias.
//  - The other groups and the files that left theirs, in byte order of their bases
//    (the group's first host name gives it), take the first alias base that nobody
//    has yet.
void nameFolder(const HostNames& names, std::vector<DosKey>& keys, std::vector<std::uint32_t>& order);

// The same naming with its aliases given on demand, in the order nameFolder gives them
// (so every name is the one nameFolder gives): a large folder of long names is named
// as far as the entries asked about. Every entry but those waiting for an alias is
// named at once; a waiting one's key is unnamed and tells its place in the queue.
// The names, the handles and the keys must not move while aliases are pending.
class PendingAliases {
public:
    // Names the folder but its aliases; none pending when the folder needs none.
    PendingAliases(const HostNames& names, std::vector<DosKey>& keys);
    ~PendingAliases();
    PendingAliases(const PendingAliases&) = delete;
    PendingAliases& operator=(const PendingAliases&) = delete;

    bool done() const;
    // Gives aliases in order until the entry whose key `waiting` is has its name.
    void giveFor(const DosKey& waiting);
    void giveAll();  // after which givenBase() knows no base
    // Once done(): every entry in group order, each once, handed over (the naming
    // is over then).
    std::vector<std::uint32_t> takeOrder();
    // The entries named so far, in group order.
    std::vector<std::uint32_t> named() const;
    // The entries given alias base `base` so far (a group's members, or one entry).
    std::vector<std::uint32_t> givenBase(std::string_view base) const;

private:
    class Naming;
    std::unique_ptr<Naming> naming_;
};

// Whether a key is that of an entry waiting for its alias.
inline bool isWaiting(const DosKey& key) {
    return key[0] == '\0' && (key[8] != '\0' || key[9] != '\0' || key[10] != '\0' || key[11] != '\0');
}

// How many hashes a level of aliases tries before a shorter prefix with a longer hash
// is used. Bounded, so that a prefix whose alias space fills costs a few tries per name
// rather than a search through the whole space.
inline constexpr unsigned AttemptsPerLevel = 32;

// Whether the space `alias` belongs to (its prefix up to '~' and its hash's length) is
// passed over for the next level, `taken` of its aliases being held: a space that holds
// half of them is, so that a free alias is found in two tries on average, never by a
// search through a filling space.
bool spaceFilling(std::uint64_t taken, std::string_view alias);

}  // namespace platform::dosview
