// A map file of any bytes: the reader gives the 31 description bytes at 42 and the
// terrain byte at 106 exactly as they stand, or, for a file too short to hold them,
// ends the program with runtime error 100. It never reads anything else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_folder.hpp"
#include "mapfile.hpp"
#include "platform/pc/runtime.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::enterPrivateFolder();
    fuzzing::writeWholeFile("FUZZ.PUD", data, size);
    const bool whole = size > static_cast<std::size_t>(TerrainOffset);
    try {
        const MapInfo info = readMapInfo("FUZZ.PUD");
        if (!whole) std::abort();
        if (info.description.size() != static_cast<std::size_t>(DescriptionLength)) std::abort();
        if (std::memcmp(info.description.chars.data(), data + DescriptionOffset, DescriptionLength) != 0) std::abort();
        if (info.terrain != data[TerrainOffset]) std::abort();
    } catch (const platform::ProgramEnd& end) {
        if (whole || end.exitCode != platform::ErrorReadPastEnd) std::abort();
    }
    // The size bands: every size has at most one class, and the classes lie in 0..3.
    const auto sizeClass = classifyMapSize(static_cast<std::int32_t>(size * 997));
    if (sizeClass && *sizeClass > 3) std::abort();
    return 0;
}
