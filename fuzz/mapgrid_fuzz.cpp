// A map file of any bytes: the picture views' walk of the section headers finds the
// grid exactly where a walk over the bytes in memory does (the "SQM " section of N x N
// codes among the first 64 sections, else the size class's fixed offset), never ends
// the program, and the grid rows are then read whole or not at all: a grid that runs
// beyond the file's end ends the program with runtime error 100, never reads past it.
// The terrain, from the same kind of walk over the map's first bytes, is ERAX's value
// where one lies wholly within them, else byte 106: read only from those bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_folder.hpp"
#include "mapfile.hpp"
#include "mappicture.hpp"
#include "platform/dos/dosfile.hpp"
#include "platform/pc/runtime.hpp"

namespace {

std::int64_t modelGridOffset(const std::uint8_t* data, std::size_t size, const GridStart& grid) {
    const std::uint64_t gridBytes = 2ull * static_cast<std::uint64_t>(grid.side * grid.side);
    std::uint64_t position = 0;
    for (int i = 0; i < 64 && position + 8 <= size; ++i) {
        const std::uint8_t* header = data + position;
        const std::uint32_t length =
            header[4] | header[5] << 8 | header[6] << 16 | static_cast<std::uint32_t>(header[7]) << 24;
        if (std::memcmp(header, "SQM ", 4) == 0)
            return length == gridBytes ? static_cast<std::int64_t>(position + 8) : grid.offset;
        position += 8 + std::uint64_t{length};
    }
    return grid.offset;
}

TerrainCode modelTerrain(const std::uint8_t* data, std::size_t size) {
    std::uint64_t position = 0;
    while (position + 8 < size) {
        const std::uint8_t* header = data + position;
        const std::uint32_t length =
            header[4] | header[5] << 8 | header[6] << 16 | static_cast<std::uint32_t>(header[7]) << 24;
        if (std::memcmp(header, "ERAX", 4) == 0 && length >= 1) return data[position + 8];
        if (length > size) break;
        position += 8 + std::uint64_t{length};
    }
    return data[TerrainOffset];
}

void checkTerrain(const std::uint8_t* data, std::size_t size) {
    if (size <= static_cast<std::size_t>(TerrainOffset)) return;
    // Exactly the bytes read, in a buffer of their own, so that a read past them shows.
    const std::size_t length = std::min<std::size_t>(size, MapHeadLength);
    const std::vector<std::uint8_t> head(data, data + length);
    if (terrainOf(head.data(), head.size()) != modelTerrain(head.data(), head.size())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::enterPrivateFolder();
    fuzzing::writeWholeFile("FUZZ.PUD", data, size);
    checkTerrain(data, size);
    for (SizeClass sizeClass = 0; sizeClass < 4; ++sizeClass) {
        const GridStart grid = *mapGridStart(sizeClass);
        const std::int64_t expected = modelGridOffset(data, size, grid);
        platform::ByteFile file;
        file.open("FUZZ.PUD");
        std::int64_t offset = -1;
        try {
            offset = gridOffset(file, grid);
        } catch (const platform::ProgramEnd&) {
            std::abort();  // the walk itself must never end the program
        }
        if (offset != expected) std::abort();
        if (platform::ioResult() != 0) std::abort();  // nothing left over for the next check

        const bool inside = static_cast<std::uint64_t>(offset) + 2ull * grid.side * grid.side <= size;
        std::vector<std::uint8_t> row(static_cast<std::size_t>(2 * grid.side));
        try {
            file.seek(offset);
            for (int i = 0; i < grid.side; ++i) {
                file.read(row.data(), row.size());
                const std::size_t at = static_cast<std::size_t>(offset) + row.size() * static_cast<std::size_t>(i);
                if (std::memcmp(row.data(), data + at, row.size()) != 0) std::abort();
            }
            if (!inside) std::abort();
        } catch (const platform::ProgramEnd& end) {
            if (inside || end.exitCode != platform::ErrorReadPastEnd) std::abort();
        }
        file.close();
    }
    return 0;
}
