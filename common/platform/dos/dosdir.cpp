#include "platform/dos/dosdir.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/charset/cp437.hpp"
#include "platform/dos/dosnames.hpp"
#include "platform/dos/dosview.hpp"
#include "platform/host/hostfiles.hpp"

namespace platform {

namespace {

// A name or pattern as DOS compares them: base and extension padded with blanks into
// 8 + 3 characters, '*' turned into '?' up to the end of its part.
using Fields = std::array<char, 11>;

using dosnames::upperChar;

Fields fieldsOf(std::string_view text) {
    Fields fields;
    fields.fill(' ');
    const std::size_t dot = text.find('.');
    auto fill = [&fields](std::string_view part, std::size_t from, std::size_t length) {
        for (std::size_t i = 0; i < part.size() && i < length; ++i) {
            if (part[i] == '*') {
                std::fill(fields.begin() + static_cast<std::ptrdiff_t>(from + i),
                          fields.begin() + static_cast<std::ptrdiff_t>(from + length), '?');
                return;
            }
            fields[from + i] = upperChar(part[i]);
        }
    };
    fill(text.substr(0, dot), 0, 8);
    if (dot != std::string_view::npos) {
        std::string_view ext = text.substr(dot + 1);
        ext = ext.substr(0, ext.find('.'));
        fill(ext, 8, 3);
    }
    return fields;
}

bool fieldsMatch(const Fields& want, const Fields& have) {
    for (std::size_t i = 0; i < want.size(); ++i)
        if (want[i] != '?' && want[i] != have[i]) return false;
    return true;
}

// Whether a DOS name of the view (which holds no wildcards) matches a pattern's
// fields, read straight from the name.
bool nameMatches(const Fields& want, std::string_view name) {
    std::size_t at = 0;
    auto part = [&](std::size_t from, std::size_t length) {
        std::size_t i = 0;
        for (; at < name.size() && name[at] != '.'; ++at, ++i)
            if (i < length && want[from + i] != '?' && want[from + i] != upperChar(name[at])) return false;
        for (; i < length; ++i)
            if (want[from + i] != '?' && want[from + i] != ' ') return false;
        return true;
    };
    if (!part(0, 8)) return false;
    if (at < name.size()) ++at;
    return part(8, 3);
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }

// `text` with each letter in the case of the nearest letter of `model` at or before the
// same position (else the first letter after it); unchanged when `model` has none.
std::string inCaseOf(std::string_view text, std::string_view model) {
    const auto firstLetter = std::find_if(model.begin(), model.end(), isLetter);
    if (firstLetter == model.end()) return std::string(text);
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (!isLetter(out[i])) continue;
        char modelLetter = *firstLetter;
        for (std::size_t j = std::min(i + 1, model.size()); j-- > 0;) {
            if (isLetter(model[j])) {
                modelLetter = model[j];
                break;
            }
        }
        const char lower = static_cast<char>(out[i] | 0x20);
        out[i] = isLower(modelLetter) ? lower : upperChar(lower);
    }
    return out;
}

bool hasLetter(std::string_view text) { return std::any_of(text.begin(), text.end(), isLetter); }

bool isHostPath(std::string_view name) { return host::isPath(name); }

// The hit a search opened and delivered last, until an open takes it.
struct HeldHit {
    int fd = -1;
    std::string dosName;
};
HeldHit held;

void dropHeldHit() {
    if (held.fd >= 0) host::closeFile(held.fd);
    held.fd = -1;
}

}  // namespace

int takeSearchHit(std::string_view dosName) {
    if (held.fd < 0) return -1;
    const int fd = held.fd;
    held.fd = -1;
    if (held.dosName == dosName) return fd;
    host::closeFile(fd);
    return -1;
}

DirSearch::DirSearch() = default;
DirSearch::~DirSearch() {
    if (openHits_) dropHeldHit();
}

bool DirSearch::describeHit(std::size_t i, std::uint8_t listed, std::int64_t& size, std::uint8_t& attributes) {
    const char* path = view_->hostPath(i);
    if (openHits_ && (listed & attr::Directory) == 0) {
        // Opened as any listed file is: never waiting, whatever stands there now.
        const int fd = host::openListedFile(path);
        if (fd >= 0) {
            host::Status status;
            const bool regular = host::statusOfOpen(fd, status) && status.kind == host::Kind::File;
            if (regular && dosview::describeStatus(status, listed, size, attributes)) {
                dropHeldHit();
                held.fd = fd;
                held.dosName = view_->dosName(i);
                return true;
            }
            host::closeFile(fd);
        }
        // Unreadable, gone, or no longer a regular file: asked about by name.
    }
    return dosview::describe(path, listed, size, attributes);
}

int DirSearch::findFirst(std::string_view pattern, std::uint8_t attrMask, SearchRec& rec) {
    view_ = dosview::forSearch();
    pattern_ = fieldsOf(pattern);
    mask_ = attrMask;
    next_ = 0;
    return findNext(rec);
}

int DirSearch::findNext(SearchRec& rec) {
    // Read-only and archive entries are always admitted; hidden, system and directory
    // entries only when the mask holds their bit.
    const std::uint8_t special = attr::Hidden | attr::System | attr::Directory;
    // A hit not opened since it was delivered is not held any longer.
    if (openHits_) dropHeldHit();
    // Size and attributes as they are when the entry is delivered; an entry that is no
    // longer a file or directory by then is passed over.
    while (view_ && next_ < view_->slots()) {
        const std::size_t i = next_++;
        if (view_->gone(i)) continue;
        const std::uint8_t listed = view_->attr(i);
        if ((listed & special & ~mask_) != 0) continue;
        const std::string_view name = view_->dosName(i);
        if (!nameMatches(pattern_, name)) continue;
        std::int64_t size = 0;
        std::uint8_t attributes = 0;
        if (!describeHit(i, listed, size, attributes)) continue;
        rec.name.assign(name);
        rec.size = static_cast<std::int32_t>(std::min<std::int64_t>(size, std::numeric_limits<std::int32_t>::max()));
        rec.attr = attributes;
        return 0;
    }
    // Done with the names: the view may change again without keeping a copy for us.
    view_.reset();
    return NoMoreFiles;
}

bool dosPatternMatches(std::string_view pattern, std::string_view dosName) {
    return fieldsMatch(fieldsOf(pattern), fieldsOf(dosName));
}

std::string dosNameOf(std::string_view hostName) {
    return dosnames::naturalDosName(hostName);
}

namespace {

// The entry a DOS name (or a host name typed as it is) names in `view`. Made for the
// many look-ups of a start-up: nothing is allocated unless the name holds bytes above
// 127, whose host form differs.
std::optional<std::size_t> entryOf(const dosview::View& view, std::string_view dosName) {
    const std::string_view trimmed = dosnames::trimmedDosName(dosName);
    if (trimmed.empty()) return std::nullopt;
    std::optional<std::size_t> found;
    if (trimmed.size() <= dosview::DosKey{}.size()) {
        dosview::DosKey key{};
        for (std::size_t i = 0; i < trimmed.size(); ++i) key[i] = upperChar(trimmed[i]);
        found = view.findDosKey(key);
    }
    if (found) return found;
    // A name already in DOS form (upper case, 8.3) that no entry holds as its DOS name
    // is no host name either: such a host name always keeps it as its DOS name, since
    // in its group it comes before every other spelling of the same name.
    if (trimmed.size() == dosName.size() && dosnames::isValid83(dosName) &&
        std::none_of(dosName.begin(), dosName.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return std::nullopt;
    // A host name typed as it is, "(2)east-west-conflict.pud", names its file as well.
    const bool ascii = std::all_of(dosName.begin(), dosName.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? view.findHostName(dosName) : view.findHostName(dosToHost(dosName));
}

}  // namespace

std::optional<HostEntry> findEntry(std::string_view dosName) {
    // Whatever is opened now, a search's held hit is not taken by the next open.
    dropHeldHit();
    if (isHostPath(dosName)) return HostEntry{dosToHost(dosName), HostEntry::Kind::Unknown};
    auto view = dosview::current();
    auto found = entryOf(*view, dosName);
    if (!found && dosview::rereadIfChanged()) {
        view = dosview::current();
        found = entryOf(*view, dosName);
    }
    if (!found) return std::nullopt;
    const bool directory = (view->attr(*found) & attr::Directory) != 0;
    return HostEntry{std::string(view->hostName(*found)), directory ? HostEntry::Kind::Directory : HostEntry::Kind::File};
}

std::optional<std::string> hostNameOf(std::string_view dosName) {
    auto entry = findEntry(dosName);
    if (!entry) return std::nullopt;
    return std::move(entry->hostName);
}

bool isExistingFile(std::string_view dosName) {
    if (isHostPath(dosName)) {
        host::Status status;
        return host::statusOf(dosToHost(dosName).c_str(), status) && status.kind != host::Kind::Directory;
    }
    auto view = dosview::current();
    auto found = entryOf(*view, dosName);
    if (!found && dosview::rereadIfChanged()) {
        view = dosview::current();
        found = entryOf(*view, dosName);
    }
    return found && (view->attr(*found) & attr::Directory) == 0;
}

std::string hostNameForNew(std::string_view dosName) {
    if (isHostPath(dosName)) return dosToHost(dosName);
    if (auto existing = hostNameOf(dosName)) return *existing;
    const std::string given(dosnames::trimmedDosName(dosName));
    const std::string key = dosnames::canonicalDosName(dosName);
    const std::string base(dosnames::dosBase(key));
    const auto view = dosview::current();
    auto twin = view->findDosBase(base);
    if (!twin) twin = view->findUpperBase(base);
    if (!twin) return dosToHost(given);

    const std::string_view twinName = view->hostName(*twin);
    const std::string_view twinBase = dosnames::hostBase(twinName);
    const std::string_view twinExtension = dosnames::hostExtension(twinName);
    const std::string extension =
        inCaseOf(dosnames::dosExtension(given), hasLetter(twinExtension) ? twinExtension : twinBase);
    std::string name(twinBase);
    if (!extension.empty()) name += "." + extension;
    // A host file of that name that shows under another DOS name is not taken over.
    if (view->findHostName(name)) return dosToHost(given);
    return name;
}

void invalidateDirectoryView() {
    dropHeldHit();
    dosview::invalidate();
}

void forgetDirectoryView() {
    dropHeldHit();
    dosview::forget();
}

int changeDirectory(const std::string& hostPath) {
    if (const int code = host::changeCurrentFolder(hostPath); code != 0) return code;
    forgetDirectoryView();
    return 0;
}

void noteFileCreated(std::string_view hostName) {
    dropHeldHit();
    dosview::noteCreated(hostName);
}
void noteFileRemoved(std::string_view hostName) {
    dropHeldHit();
    dosview::noteRemoved(hostName);
}
void noteFileRenamed(std::string_view from, std::string_view to) {
    dropHeldHit();
    dosview::noteRenamed(from, to);
}

}  // namespace platform
