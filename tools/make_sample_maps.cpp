// make-sample-maps: writes the demo collection, a folder of numbered maps for benchmarks
// and large-folder tests, or one map made to measure.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pudgen.hpp"

namespace {

constexpr std::string_view Usage =
    "usage: make-sample-maps DIR [--editor PATH]\n"
    "         writes the demo collection into DIR (created when missing); PATH goes\n"
    "         into its QUORLAN.CFG\n"
    "       make-sample-maps --many N DIR\n"
    "         writes N generated maps MAP00001.PUD ... into DIR (N at most 99999)\n"
    "       make-sample-maps --map FILE [--side 32|64|96|128] [--terrain T]\n"
    "                        [--desc TEXT | --desc-hex HEX] [--length BYTES]\n"
    "                        [--expansion] [--erax-after-era FALLBACK] [--allowances]\n"
    "                        [--seed S] [--water PERCENT]\n"
    "         writes one map; T is 0..255 or forest, winter, wasteland, swamp;\n"
    "         --desc-hex gives the description bytes in hexadecimal (00 allowed);\n"
    "         --length cuts the file short or pads it to exactly BYTES;\n"
    "         --erax-after-era writes the terrain as the expansion set's editor\n"
    "         does: ERA holds FALLBACK (the original game's terrain), ERAX after it\n"
    "         holds T; --allowances adds its ALOW section; --expansion writes ERAX\n"
    "         in place of ERA and a longer UDTA, as other tools do\n";

struct UsageError {
    std::string message;
};

template <typename Number>
Number parseNumber(std::string_view text, std::string_view option, Number low, Number high) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw UsageError{std::string(option) + ": not a number in " + std::to_string(low) + ".." + std::to_string(high) +
                         ": " + std::string(text)};
    return value;
}

std::uint8_t parseTerrain(std::string_view text) {
    static constexpr std::string_view names[] = {"forest", "winter", "wasteland", "swamp"};
    for (std::size_t i = 0; i < 4; ++i)
        if (text == names[i]) return static_cast<std::uint8_t>(i);
    return parseNumber<std::uint8_t>(text, "--terrain", 0, 255);
}

std::string parseHex(std::string_view text) {
    if (text.size() % 2) throw UsageError{"--desc-hex: an even number of hex digits is needed"};
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        if (error != std::errc() || end != text.data() + i + 2)
            throw UsageError{"--desc-hex: not hexadecimal: " + std::string(text)};
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// Numbered maps of every size and terrain, small ones most often, as in a real
// collection. Names and descriptions follow the number, so a folder repeats exactly
// however the maps are shared out among the threads that write them.
void writeManyMaps(int count, const std::filesystem::path& dir) {
    static constexpr int sides[] = {32, 64, 32, 96, 64, 32, 128, 64, 32, 96};
    static constexpr std::string_view places[] = {"Isles", "Valley", "Pass", "Marsh", "Hills", "Coast", "Ridge",
                                                  "Lakes", "Plains", "Fjord", "Canyon", "Woods", "Crossing"};
    static constexpr std::string_view moods[] = {"Misty", "Bloody", "Frozen", "Silent", "Burning", "Hidden", "Broken",
                                                 "Golden", "Dark", "Lost", "Twin"};
    std::filesystem::create_directories(dir);
    std::atomic<int> next{1};
    std::mutex failureLock;
    std::exception_ptr failure;
    auto work = [&] {
        for (int i = next++; i <= count; i = next++) {
            pudgen::MapSpec mapSpec;
            mapSpec.side = sides[i % 10];
            mapSpec.terrain = static_cast<std::uint8_t>((i / 10 + i) % 4);
            mapSpec.seed = static_cast<std::uint32_t>(i);
            mapSpec.description = std::string(moods[i % 11]) + " " + std::string(places[i % 13]) + " " + std::to_string(i);
            char name[16];
            std::snprintf(name, sizeof name, "MAP%05d.PUD", i);
            try {
                pudgen::writeMap(dir / name, mapSpec);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure) failure = std::current_exception();
                next = count + 1;
            }
        }
    };
    std::vector<std::thread> workers;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (auto& worker : workers) worker.join();
    if (failure) std::rethrow_exception(failure);
}

int run(const std::vector<std::string_view>& args) {
    if (args.empty()) throw UsageError{"nothing to do"};
    if (args[0] == "--help" || args[0] == "-h") {
        std::fwrite(Usage.data(), 1, Usage.size(), stdout);
        return 0;
    }
    if (args[0] == "--many") {
        if (args.size() != 3) throw UsageError{"--many takes a count and a folder"};
        writeManyMaps(parseNumber<int>(args[1], "--many", 0, 99999), std::string(args[2]));
        return 0;
    }
    if (args[0] == "--map") {
        if (args.size() < 2) throw UsageError{"--map needs a file name"};
        pudgen::MapSpec mapSpec;
        for (std::size_t i = 2; i < args.size(); ++i) {
            const std::string_view option = args[i];
            if (option == "--expansion") {
                mapSpec.expansion = true;
                continue;
            }
            if (option == "--allowances") {
                mapSpec.allowances = true;
                continue;
            }
            if (i + 1 >= args.size()) throw UsageError{std::string(option) + " needs a value"};
            const std::string_view value = args[++i];
            if (option == "--side") {
                mapSpec.side = parseNumber<int>(value, option, 32, 128);
                if (mapSpec.side % 32) throw UsageError{"--side must be 32, 64, 96 or 128"};
            } else if (option == "--terrain") {
                mapSpec.terrain = parseTerrain(value);
            } else if (option == "--erax-after-era") {
                mapSpec.eraxAfterEra = true;
                mapSpec.eraFallback = parseTerrain(value);
            } else if (option == "--desc") {
                mapSpec.description = std::string(value);
            } else if (option == "--desc-hex") {
                mapSpec.description = parseHex(value);
            } else if (option == "--length") {
                mapSpec.length = parseNumber<std::size_t>(value, option, 0, 0x7FFFFFFF);
            } else if (option == "--seed") {
                mapSpec.seed = parseNumber<std::uint32_t>(value, option, 0, 0xFFFFFFFF);
            } else if (option == "--water") {
                mapSpec.water = parseNumber<int>(value, option, 0, 95);
            } else {
                throw UsageError{"unknown option " + std::string(option)};
            }
        }
        pudgen::writeMap(std::string(args[1]), mapSpec);
        return 0;
    }
    if (args[0].starts_with("--")) throw UsageError{"unknown option " + std::string(args[0])};
    std::string editor;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] != "--editor" || i + 1 >= args.size()) throw UsageError{"unexpected " + std::string(args[i])};
        editor = std::string(args[++i]);
    }
    pudgen::writeDemoFolder(std::string(args[0]), editor);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "make-sample-maps: %s\n%.*s", error.message.c_str(), static_cast<int>(Usage.size()),
                     Usage.data());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-sample-maps: %s\n", error.what());
        return 1;
    }
}
