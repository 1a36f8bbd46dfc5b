// The DOS view of the current directory: every entry under its DOS name, in host byte
// order, with an index for name resolution. Read once and kept up to date with the
// program's own creations, erasures and renames as they happen; read again where the
// folder may have changed by other means: after a child program ran, on a reload, and
// when a look at the folder after a key shows that another program changed it.
//
// A DOS name stays with its host file for as long as the program runs and the file is
// there: a reread, an erase or a creation never moves another file's alias, so a name
// the program holds (a catalogue row) always names the same file. Which of two
// colliding bases takes the first alias is decided when the view is first built.
//
// Held compactly, so that a folder of many thousand files costs a few tens of bytes
// per file: host names in one arena of fixed blocks, each entry a handle into it, each
// DOS name a packed 12-byte key, and one index of the entries sorted by DOS name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/doskey.hpp"
#include "platform/dos/dosnaming.hpp"
#include "platform/host/hostfiles.hpp"

namespace platform::dosview {

class NameArena;

class View {
public:
    View();
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Entries are at positions [0, slots()) in host byte order. An erased entry stays
    // where it was, gone, until the next creation or naming moves the others anyway:
    // so an erase costs a look-up, and a position the view gave stays valid.
    std::size_t slots() const { return entries_.size(); }
    bool gone(std::size_t i) const { return (record(i)[0] & GoneMark) != 0; }
    // Entry i: its host name (NUL-terminated in the arena, so that hostPath can be
    // handed to the host), its kind as listed (Directory or Archive, and Hidden), and
    // its DOS name.
    std::string_view hostName(std::size_t i) const;
    const char* hostPath(std::size_t i) const;
    std::uint8_t attr(std::size_t i) const;
    const DosKey& dosKey(std::size_t i) const {
        if (isWaiting(dosKeys_[i])) pending_->giveFor(dosKeys_[i]);
        return dosKeys_[i];
    }
    std::string_view dosName(std::size_t i) const { return keyText(dosKey(i)); }

    // Positions of entries that are there (never a gone one), or nothing. By DOS name
    // (canonical: upper-cased, trimmed); by exact host name; the first entry in host
    // order whose DOS base, or whose host base upper-cased, is the one given.
    std::optional<std::size_t> findDosName(std::string_view canonical) const;
    std::optional<std::size_t> findDosKey(const DosKey& key) const;
    std::optional<std::size_t> findHostName(std::string_view hostName) const;
    std::optional<std::size_t> findDosBase(std::string_view base) const;
    std::optional<std::size_t> findUpperBase(std::string_view upperBase) const;

    // Building: names added in any order, then finish() sorts them and gives every
    // entry its DOS name; an entry that `earlier` (a view of the same folder) named
    // keeps that name. Once sorted, add() keeps the order (and ignores a name that is
    // there already) and remove() finds its name. Neither changes another entry's DOS
    // name: a removed name's entry is gone, an added one is named at once where a name
    // of its own is free, else at the next finish().
    void add(std::string_view hostName, std::uint8_t attr);
    bool remove(std::string_view hostName);
    void finish(const View* earlier = nullptr);
    bool finished() const { return named_; }

    // What the folder was when it was read: which directory, and its change times.
    using Stamp = host::FolderStamp;
    Stamp stamp;

private:
    // Marks an erased entry in its record's attributes, which DOS never sets this bit of.
    static constexpr std::uint8_t GoneMark = 0x80;
    std::uint32_t handleOf(std::size_t i) const { return entries_[i]; }
    const char* record(std::size_t i) const;
    void dropGone();
    // The aliases still to give given, and the index made whole.
    void complete() const;
    std::optional<std::size_t> findIndexed(const DosKey& key) const;
    void sortIndex() const;
    void sortByHostName();
    void sortHostKeys(std::size_t begin, std::size_t end, std::size_t depth);
    void sortIndexByKeys() const;
    void keepNamesOf(const View& earlier);
    std::optional<DosKey> keyOfNewcomer(std::string_view hostName) const;
    std::size_t namesInSpaceOf(std::string_view alias) const;
    void indexNamed(std::size_t position);
    bool inDosOrder(std::uint32_t a, std::uint32_t b) const;

    std::unique_ptr<NameArena> arena_;
    std::vector<std::uint32_t> entries_;  // arena handles, in host byte order once finished
    std::vector<DosKey> dosKeys_;         // by entry once sorted; all zero: not named yet
    // Entry positions, sorted by DOS key: of every entry, or while aliases are pending
    // of those named at once (the others are found through their alias base).
    mutable std::vector<std::uint32_t> byDos_;
    // The aliases of a large folder of long names are given as entries are asked
    // about (each the alias a whole naming gives it), which writes their keys.
    mutable std::unique_ptr<PendingAliases> pending_;
    std::vector<std::uint32_t> gone_;     // positions of the gone entries, in the order erased
    bool sorted_ = false;
    bool named_ = false;
};

// The view; read when there is none yet, and read again (names kept) when the first
// need after a key finds that the folder's change time moved. A current directory that
// cannot be listed ends the program with runtime error 5, one that was removed with 3.
// A search holds on to the view it searches, which a later change then leaves as it
// was.
std::shared_ptr<const View> current();
// The view a directory search that starts now goes through: read again (names kept)
// when keys were taken since it was read, else as current() gives it.
std::shared_ptr<const View> forSearch();
// A name the view does not hold: once after each key, the folder's change time is
// looked at again, and the folder read again if it moved. True when it was.
bool rereadIfChanged();
// The next need reads the directory again, keeping every DOS name a file still there
// has (after a child program, on a reload).
void invalidate();
// Forgets the view and its names, as a new run of a program starts.
void forget();

// Changes the program itself made to the current directory: a regular file created, a
// name removed, a file renamed. A host path holding '/' forgets the view instead.
void noteCreated(std::string_view hostName);
void noteRemoved(std::string_view hostName);
void noteRenamed(std::string_view from, std::string_view to);

// An entry's size and attributes as they are now (read-only included, hidden as
// listed); false when it is no longer a file or directory.
bool describe(const char* hostPath, std::uint8_t listed, std::int64_t& size, std::uint8_t& attributes);
// The same from the status of the entry (asked of it by name or of a descriptor opened on it).
bool describeStatus(const host::Status& status, std::uint8_t listed, std::int64_t& size, std::uint8_t& attributes);

// 0 when the current directory can be listed, else the DOS code of why not (3 or 5).
int currentDirectoryFailure();

// How many times the directory has been read so far: what keeps a thousand name
// lookups from costing a thousand reads can be checked by counting.
std::uint64_t directoryReads();

}  // namespace platform::dosview
