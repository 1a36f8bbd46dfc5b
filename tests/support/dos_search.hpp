// What a DOS directory search finds, entry by entry, for comparing with a table.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dosattr.hpp"
#include "platform/dos/dosdir.hpp"

namespace testing_support {

struct Listed {
    std::string name;
    std::int32_t size;
    std::uint8_t attr;
    bool operator==(const Listed&) const = default;
};

inline void PrintTo(const Listed& l, std::ostream* os) { *os << l.name << " " << l.size << " " << int(l.attr); }

// Every entry find first / find next give for `pattern` and `mask`, in their order.
inline std::vector<Listed> search(std::string_view pattern, std::uint8_t mask = platform::attr::AnyFile) {
    std::vector<Listed> hits;
    platform::DirSearch dir;
    platform::SearchRec rec;
    for (int code = dir.findFirst(pattern, mask, rec); code == 0; code = dir.findNext(rec))
        hits.push_back({rec.name, rec.size, rec.attr});
    return hits;
}

}  // namespace testing_support
