#include "mapfile.hpp"

#include <cstring>

#include "platform/dos/dosfile.hpp"
#include "platform/host/doserrors.hpp"
#include "platform/pc/runtime.hpp"

const std::array<ShortString<20>, 4> TerrainNames = {
    ShortString<20>("Forest    "), ShortString<20>("Winter    "), ShortString<20>("Wasteland "),
    ShortString<20>("Swampland ")};

const std::array<ShortString<20>, 4> SizeNames = {ShortString<20>("32x32   "), ShortString<20>("64x64   "),
                                                  ShortString<20>("96x96   "), ShortString<20>("128x128 ")};

const std::array<std::string_view, 4> SizeWords = {"32x32", "64x64", "96x96", "128x128"};

std::string_view terrainName(TerrainCode code) {
    return code < TerrainNames.size() ? TerrainNames[code].view() : UnknownTerrainName;
}

std::string_view sizeName(SizeClass sizeClass) {
    return sizeClass < SizeNames.size() ? SizeNames[sizeClass].view() : UnknownSizeName;
}

std::string_view sizeWord(SizeClass sizeClass) {
    return sizeClass < SizeWords.size() ? SizeWords[sizeClass] : UnknownSizeWord;
}

std::optional<SizeClass> classifyMapSize(std::int32_t size) {
    const std::int32_t q = size / 1000;
    if (q >= 13 && q <= 20) return 0;
    if (q >= 26 && q <= 64) return 1;
    if (q >= 69 && q <= 90) return 2;
    if (q >= 118 && q <= 200) return 3;
    return std::nullopt;
}

SectionHeader sectionHeaderAt(const std::uint8_t* bytes) {
    SectionHeader header{};
    std::memcpy(header.name.data(), bytes, header.name.size());
    header.length = static_cast<std::uint32_t>(bytes[4]) | static_cast<std::uint32_t>(bytes[5]) << 8 |
                    static_cast<std::uint32_t>(bytes[6]) << 16 | static_cast<std::uint32_t>(bytes[7]) << 24;
    return header;
}

TerrainCode terrainOf(const std::uint8_t* head, std::size_t length) {
    std::size_t position = 0;
    while (position + SectionHeaderLength < length) {
        const SectionHeader header = sectionHeaderAt(head + position);
        if (header.is("ERAX") && header.length >= 1) return head[position + SectionHeaderLength];
        if (header.length > length) break;
        position += SectionHeaderLength + header.length;
    }
    return head[TerrainOffset];
}

MapInfo readMapInfo(std::string_view fileName) {
    MapInfo info;
    std::array<std::uint8_t, MapHeadLength> head{};
    platform::ByteFile file;
    file.open(fileName);
    const std::size_t length = file.readUpTo(head.data(), head.size());
    if (length <= TerrainOffset) platform::ioReport(platform::ErrorReadPastEnd);
    std::memcpy(info.description.chars.data(), head.data() + DescriptionOffset, DescriptionLength);
    info.description.setLength(DescriptionLength);
    info.terrain = terrainOf(head.data(), length);
    file.close();
    return info;
}

std::optional<GridStart> mapGridStart(SizeClass sizeClass) {
    static constexpr int offsets[4] = {8846, 14990, 25230, 39566};
    if (sizeClass > 3) return std::nullopt;
    return GridStart{32 * (sizeClass + 1), offsets[sizeClass]};
}

namespace {
int skipDirectories(platform::DirSearch& search, platform::SearchRec& rec, int code) {
    while (code == 0 && (rec.attr & platform::attr::Directory)) code = search.findNext(rec);
    return code;
}
}  // namespace

int findFirstMap(platform::DirSearch& search, platform::SearchRec& rec) {
    // Every map found is read at once.
    search.openHitsForReading();
    return skipDirectories(search, rec, search.findFirst("*.PUD", platform::attr::AnyFile, rec));
}

int findNextMap(platform::DirSearch& search, platform::SearchRec& rec) {
    return skipDirectories(search, rec, search.findNext(rec));
}
