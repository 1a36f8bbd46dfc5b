// The current host directory seen as DOS on a FAT disk would show it: 8.3 names,
// matched case-insensitively, long or odd host names under stable aliases, and
// entries in one stable order (host names in byte order).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dosattr.hpp"
#include "platform/host/doserrors.hpp"

namespace platform {

namespace dosview {
class View;
}

struct SearchRec {
    std::string name;       // DOS name, at most 12 characters (base, dot, extension)
    std::int32_t size = 0;  // byte count, clamped to the signed 32-bit range
    std::uint8_t attr = 0;
};

// Directory search, first and next. Each call returns the search code (0 when an
// entry was delivered, 18 when there is none more); callers loop while it is 0. The
// codes go nowhere else (not through ioReport). A search goes through the names of the
// DOS view as findFirst found them, so it is not disturbed by later changes; each
// hit's size and attributes are looked up as it is delivered. A search started after
// a key lists the folder as it is then (read again, every file keeping its DOS name),
// so that a command listing the folder, as a reload does, sees what other programs
// did meanwhile, whatever the file system's clock shows. Directories come too (with the Directory attribute) when the mask admits them; callers that
// want files skip them. Hidden, system and directory entries need their bit in the
// mask; read-only and archive entries are always admitted. Pipes, sockets, devices
// and dangling links are not in the view.
class DirSearch {
public:
    DirSearch();
    ~DirSearch();
    DirSearch(const DirSearch&) = delete;
    DirSearch& operator=(const DirSearch&) = delete;

    int findFirst(std::string_view pattern, std::uint8_t attrMask, SearchRec& rec);
    int findNext(SearchRec& rec);
    // For a search whose file hits are each opened for reading as soon as they are
    // delivered (the map search): a hit's size and attributes come from the file
    // opened then, held for the open that follows (see takeSearchHit), so that each
    // name is looked up once. Set before findFirst.
    void openHitsForReading() { openHits_ = true; }

private:
    bool describeHit(std::size_t i, std::uint8_t listed, std::int64_t& size, std::uint8_t& attributes);

    std::shared_ptr<const dosview::View> view_;  // the names searched, until the last hit
    std::array<char, 11> pattern_{};               // base and extension fields of the pattern
    std::uint8_t mask_ = 0;
    std::size_t next_ = 0;
    bool openHits_ = false;
};

// The descriptor of the hit a search opened and delivered last, when `dosName` is the
// name it was delivered under and nothing was opened, resolved or changed in the
// folder since; else -1. Taken once: the caller owns it.
int takeSearchHit(std::string_view dosName);

// Whether a DOS name matches a DOS wildcard pattern (* and ?), case-insensitively, as
// DOS compares them: base and extension apart, '*' standing for the rest of its part,
// '?' for any character or none ("MAP?.PUD" matches MAP.PUD). A pattern without a dot
// asks for names without an extension; "*.*" matches all.
bool dosPatternMatches(std::string_view pattern, std::string_view dosName);

// The DOS name of a host file name on its own: the upper-cased name when it is a valid
// 8.3 name; else its base upper-cased when DOS can hold it, or aliased (up to four
// valid characters, '~', three base-36 characters of a hash of the whole host base),
// and its extension, upper-cased when DOS can hold it, or its first two valid
// characters and '~'. In a directory, names are given per host base (bases that differ
// only in case count as one): all files of a base share one DOS base, and a base whose
// DOS base is taken moves to another alias with all of its files, the bases taking
// their turns in byte order. The search and the resolution below follow that.
std::string dosNameOf(std::string_view hostName);

// The host name of an existing entry of the current directory, found by its DOS name
// (case-insensitive, trailing blanks and a trailing dot ignored) or alias, else by its
// exact host name. A name holding '/' is a host path and is returned in the host's
// encoding (UTF-8). Empty when nothing matches.
std::optional<std::string> hostNameOf(std::string_view dosName);

// The same, with what the directory listing says the entry is. A host path is of
// unknown kind.
struct HostEntry {
    enum class Kind { File, Directory, Unknown };
    std::string hostName;
    Kind kind = Kind::Unknown;
};
std::optional<HostEntry> findEntry(std::string_view dosName);

// Whether a file (not a directory) of this name exists, answered from the DOS view; a
// host path is looked up on the host.
bool isExistingFile(std::string_view dosName);

// The host name under which a file of this DOS name is created: the existing entry's
// name; else the base of a host file with the same DOS base (or the same host base,
// case-insensitively) and the new extension in the case of that file's extension
// (map1.pud -> map1.txt, Map1.Pud -> Map1.Txt); else the DOS name as given. A host
// file that already shows under another DOS name is never chosen. A DOS name or path
// of its own reaches the host in UTF-8 (code page 437 'é', 82h, as "é").
std::string hostNameForNew(std::string_view dosName);

// The next need reads the directory again, as after a child program ran. Every file
// still there keeps its DOS name. Without it, changes made by other means are seen at
// the first need after a key that finds the folder's change time moved, at a search
// started after a key, or when a name is missing.
void invalidateDirectoryView();
// Forgets the view and the names it gave, as at the start of a run.
void forgetDirectoryView();
// Makes a host folder the current directory, as DOS's change of directory does: 0, or
// the DOS code of why not. The view of the folder left behind is forgotten (its names
// were given there only), so the next need lists the new one. The view cannot see a
// change of directory made behind its back: telling one would cost a look at the
// folder at every name looked up.
int changeDirectory(const std::string& hostPath);

// The file services' own changes of the current directory, applied to the view as
// they are made (by host name): a regular file created, a name removed, a rename.
void noteFileCreated(std::string_view hostName);
void noteFileRemoved(std::string_view hostName);
void noteFileRenamed(std::string_view from, std::string_view to);

}  // namespace platform
