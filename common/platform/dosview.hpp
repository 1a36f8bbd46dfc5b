// The DOS view of the current directory: every entry under its DOS name, in host byte
// order, with indexes for name resolution. Read once and trusted from then on: the
// program's own creations, erasures and renames are applied to it as they happen, and
// it is read again only where the folder may have changed by other means (after a
// child program ran, on a reload), so that a start-up or a listing reads it once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::dosview {

struct Entry {
    std::string hostName;
    std::string dosName;
    std::uint8_t attr = 0;  // Directory or Archive, and Hidden
};

struct View {
    std::vector<Entry> entries;  // host names in byte order
    std::unordered_map<std::string, std::size_t> byDosName;      // DOS name -> entry
    std::unordered_map<std::string, std::size_t> byHostName;     // exact host name -> entry
    std::unordered_map<std::string, std::size_t> byDosBase;      // DOS base -> first entry
    std::unordered_map<std::string, std::size_t> byUpperBase;    // upper-cased host base -> first entry

    const Entry* find(const std::unordered_map<std::string, std::size_t>& index, const std::string& key) const {
        const auto it = index.find(key);
        return it == index.end() ? nullptr : &entries[it->second];
    }
};

// The view; read when there is none yet. A current directory that cannot be listed
// ends the program with runtime error 5, one that was removed with 3.
const View& current();
// Forgets the view: the next need reads the directory again.
void invalidate();

// Changes the program itself made to the current directory: a regular file created, a
// name removed, a file renamed. A host path holding '/' forgets the view instead.
void noteCreated(std::string_view hostName);
void noteRemoved(std::string_view hostName);
void noteRenamed(std::string_view from, std::string_view to);

// An entry's size and attributes as they are now (read-only included, hidden as
// listed); false when it is no longer a file or directory.
bool describe(const std::string& hostName, std::uint8_t listed, std::int64_t& size, std::uint8_t& attributes);

// 0 when the current directory can be listed, else the DOS code of why not (3 or 5).
int currentDirectoryFailure();

// How many times the directory has been read so far: what keeps a thousand name
// lookups from costing a thousand reads can be checked by counting.
std::uint64_t directoryReads();

}  // namespace platform::dosview
