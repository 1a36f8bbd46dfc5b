// The DOS view of a folder holding any set of host file names (the input split at
// zero bytes): every host name shows under exactly one DOS name, which is a valid
// upper-case 8.3 name, unique in the folder, found again by the resolution and given
// again by a fresh read. On a fresh read the files of one host base (bases differing
// only in case count as one) keep one DOS base together, one file for each of their
// DOS extensions (a file whose DOS name another of them already has must move); and no
// DOS base is ever shared by two host bases, so a map's companions pair with their own
// map only. Then the names are erased, created again and read again in an order the
// input gives: a file's DOS name never changes while it is there.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_folder.hpp"
#include "platform/dos/dosdir.hpp"
#include "platform/dos/dosnames.hpp"
#include "platform/dos/dosview.hpp"

namespace {

constexpr std::size_t MaxNames = 48;

std::vector<std::string> hostNames(const std::uint8_t* data, std::size_t size) {
    std::set<std::string> names;
    std::string name;
    for (std::size_t i = 0; i <= size && names.size() < MaxNames; ++i) {
        if (i < size && data[i] != 0) {
            name.push_back(static_cast<char>(data[i]));
            continue;
        }
        if (!name.empty() && name != "." && name != ".." && name.size() <= 255 && name.find('/') == std::string::npos)
            names.insert(name);
        name.clear();
    }
    return {names.begin(), names.end()};
}

std::vector<std::string> created;

void emptyFolder() {
    for (const std::string& name : created) ::unlink(name.c_str());
    created.clear();
}

// Every name of the view as it stands: valid, upper-case, unique, and found again by
// the resolution; no DOS base holds files of two host bases.
std::map<std::string, std::string> checkedView() {
    std::map<std::string, std::string> dosOf;  // host name -> DOS name
    std::map<std::string, std::string> hostBaseOfDosBase;
    const auto view = platform::dosview::current();
    for (std::size_t i = 0; i < view->slots(); ++i) {
        if (view->gone(i)) {
            // An erased entry is found under no name.
            if (view->findHostName(view->hostName(i))) std::abort();
            continue;
        }
        const std::string host(view->hostName(i));
        const std::string dos(view->dosName(i));
        if (dos.size() > 12 || !platform::dosnames::isValid83(dos)) std::abort();
        if (dos != platform::dosnames::upper(dos)) std::abort();
        if (!dosOf.emplace(host, dos).second) std::abort();
        const std::string hostBase = platform::dosnames::upper(platform::dosnames::hostBase(host));
        const auto [owner, newOwner] = hostBaseOfDosBase.emplace(std::string(platform::dosnames::dosBase(dos)), hostBase);
        if (!newOwner && owner->second != hostBase) std::abort();
    }
    std::set<std::string> dosNames;
    for (const auto& [host, dos] : dosOf) {
        if (!dosNames.insert(dos).second) std::abort();
        if (platform::hostNameOf(dos) != host) std::abort();
    }
    return dosOf;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::enterPrivateFolder();
    emptyFolder();
    const std::vector<std::string> names = hostNames(data, size);
    for (const std::string& name : names) {
        fuzzing::writeWholeFile(name.c_str(), "", 0);
        created.push_back(name);
    }
    platform::dosview::forget();

    std::map<std::string, std::string> dosOf = checkedView();
    if (dosOf.size() != names.size()) std::abort();  // no name dropped, none invented

    // Upper-cased host base -> DOS base -> DOS extensions of its files there.
    std::map<std::string, std::map<std::string, std::set<std::string>>> byHostBase;
    for (const std::string& host : names) {
        const auto it = dosOf.find(host);
        if (it == dosOf.end()) std::abort();
        const std::string& dos = it->second;
        // On its own, without the folder's competition, a name is valid 8.3 too.
        const std::string natural = platform::dosNameOf(host);
        if (natural.size() > 12 || !platform::dosnames::isValid83(natural)) std::abort();

        const std::string hostBase = platform::dosnames::upper(platform::dosnames::hostBase(host));
        const std::string dosBase(platform::dosnames::dosBase(dos));
        byHostBase[hostBase][dosBase].insert(std::string(platform::dosnames::dosExtension(dos)));
    }

    for (const auto& [hostBase, dosBases] : byHostBase) {
        std::set<std::string> extensions;
        for (const auto& [dosBase, exts] : dosBases) extensions.insert(exts.begin(), exts.end());
        bool together = false;
        for (const auto& [dosBase, exts] : dosBases) together = together || exts == extensions;
        if (!together) std::abort();
    }

    // Stable: the folder read afresh gives every name the same DOS name.
    platform::dosview::forget();
    const auto fresh = platform::dosview::current();
    for (std::size_t i = 0; i < fresh->slots(); ++i)
        if (dosOf[std::string(fresh->hostName(i))] != fresh->dosName(i)) std::abort();

    // Changes: each byte of the input picks a name and what happens to it.
    std::set<std::string> present(names.begin(), names.end());
    for (std::size_t i = 0; i < size && i < 4 * MaxNames && !names.empty(); ++i) {
        const std::string& name = names[(data[i] * 7 + i) % names.size()];
        const bool there = present.contains(name);
        switch (data[i] % 4) {
        case 0:
            if (!there) continue;
            ::unlink(name.c_str());
            platform::dosview::noteRemoved(name);
            present.erase(name);
            break;
        case 1:
            if (there) continue;
            fuzzing::writeWholeFile(name.c_str(), "", 0);
            platform::dosview::noteCreated(name);
            present.insert(name);
            break;
        case 2:
            platform::dosview::invalidate();
            break;
        default:
            continue;
        }
        const std::map<std::string, std::string> now = checkedView();
        if (now.size() != present.size()) std::abort();
        for (const auto& [host, dos] : now) {
            const auto before = dosOf.find(host);
            if (before != dosOf.end() && before->second != dos) std::abort();
        }
        dosOf = now;
    }
    return 0;
}
