#include "pudgen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace pudgen {
namespace {

constexpr std::size_t SectionHeaderLength = 8;
constexpr std::size_t UnitDataLength = 5696;
constexpr std::size_t ExpansionUnitDataLength = 5950;
constexpr std::size_t UpgradeDataLength = 782;
constexpr std::size_t AllowancesLength = 384;
constexpr std::size_t UnitRecordLength = 8;
constexpr int PlayerSlots = 16;
constexpr int NeutralPlayer = 15;

// Unit types and controllers as the game's editor numbers them.
constexpr std::uint8_t Peasant = 0x02;
constexpr std::uint8_t Peon = 0x03;
constexpr std::uint8_t GoldMine = 0x5C;
constexpr std::uint8_t HumanStart = 0x5E;
constexpr std::uint8_t OrcStart = 0x5F;
constexpr std::uint8_t NeutralController = 0x02;
constexpr std::uint8_t NobodyController = 0x03;
constexpr std::uint8_t PersonController = 0x05;

void checkSide(int side) {
    if (side != 32 && side != 64 && side != 96 && side != 128)
        throw std::invalid_argument("map side must be 32, 64, 96 or 128, not " + std::to_string(side));
}

// Two players on the smallest maps, eight on the largest.
int playerCount(int side) { return side / 16; }

// Every player has a start location, a worker and a gold mine beside it.
std::size_t unitCount(int side) { return 3 * static_cast<std::size_t>(playerCount(side)); }

// The length of everything before the MTXM section: TYPE .. AIPL, 13 sections, and
// ERAX after ERA and ALOW where the layout has them.
std::size_t headerLength(const MapSpec& mapSpec) {
    std::size_t data = 16 + 2 + 32 + 16 + 2 + 4 + (mapSpec.expansion ? ExpansionUnitDataLength : UnitDataLength) +
                       UpgradeDataLength + 16 + 32 + 32 + 32 + 16;
    std::size_t sections = 13;
    if (mapSpec.eraxAfterEra) {
        data += 2;
        ++sections;
    }
    if (mapSpec.allowances) {
        data += AllowancesLength;
        ++sections;
    }
    return sections * SectionHeaderLength + data;
}

MapSpec layoutOf(int side, bool expansion) {
    MapSpec mapSpec;
    mapSpec.side = side;
    mapSpec.expansion = expansion;
    return mapSpec;
}

// ---- Deterministic randomness: integer hashing only, so every platform draws alike.

std::uint32_t hash(std::uint32_t a, std::uint32_t b) {
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

std::uint32_t hash(std::uint32_t seed, int x, int y) {
    return hash(hash(seed, static_cast<std::uint32_t>(x)), static_cast<std::uint32_t>(y));
}

double unitInterval(std::uint32_t h) { return static_cast<double>(h >> 8) / 16777216.0; }

class Rng {
public:
    explicit Rng(std::uint32_t seed) : state_(hash(seed, 0x5EEDu)) {}
    std::uint32_t next() { return state_ = hash(state_, ++counter_); }
    int between(int low, int high) { return low + static_cast<int>(next() % static_cast<std::uint32_t>(high - low + 1)); }

private:
    std::uint32_t state_;
    std::uint32_t counter_ = 0;
};

int floorToInt(double value) {
    const int truncated = static_cast<int>(value);
    return value < truncated ? truncated - 1 : truncated;
}

// Value noise over the whole map: random heights on a lattice of `cell` squares,
// smoothly interpolated, summed over three octaves, each turned by its own angle so
// that no shore follows the lattice. Gives blobs the size of lakes and forests.
std::vector<double> noiseField(std::uint32_t seed, int side, double cell) {
    static constexpr double turns[3][2] = {{0.866, 0.5}, {0.6, -0.8}, {0.28, 0.96}};
    std::vector<double> field(static_cast<std::size_t>(side * side), 0.0);
    std::vector<double> lattice;
    double weight = 1, total = 0;
    for (int octave = 0; octave < 3; ++octave) {
        const double cosine = turns[octave][0] / cell, sine = turns[octave][1] / cell;
        // The lattice points the turned map covers, hashed once.
        const double us[4] = {0, (side - 1) * cosine, -(side - 1) * sine, (side - 1) * (cosine - sine)};
        const double vs[4] = {0, (side - 1) * sine, (side - 1) * cosine, (side - 1) * (sine + cosine)};
        const int u0 = static_cast<int>(std::floor(*std::min_element(us, us + 4)));
        const int v0 = static_cast<int>(std::floor(*std::min_element(vs, vs + 4)));
        const int width = static_cast<int>(std::floor(*std::max_element(us, us + 4))) - u0 + 2;
        const int height = static_cast<int>(std::floor(*std::max_element(vs, vs + 4))) - v0 + 2;
        const std::uint32_t octaveSeed = hash(seed, static_cast<std::uint32_t>(octave));
        lattice.resize(static_cast<std::size_t>(width * height));
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
                lattice[static_cast<std::size_t>(j * width + i)] = unitInterval(hash(octaveSeed, u0 + i, v0 + j));

        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const double u = x * cosine - y * sine, v = x * sine + y * cosine;
                const int iu = floorToInt(u), iv = floorToInt(v);
                const double tu = u - iu, tv = v - iv;
                const double su = tu * tu * (3 - 2 * tu), sv = tv * tv * (3 - 2 * tv);
                const double* row = &lattice[static_cast<std::size_t>((iv - v0) * width + iu - u0)];
                const double top = row[0] + (row[1] - row[0]) * su;
                const double bottom = row[width] + (row[width + 1] - row[width]) * su;
                field[static_cast<std::size_t>(y * side + x)] += weight * (top + (bottom - top) * sv);
            }
        total += weight;
        weight *= 0.5;
        cell *= 0.5;
    }
    for (double& value : field) value /= total;
    return field;
}

// The value below which `percent` per cent of `values` lie.
double quantile(std::vector<double> values, int percent) {
    if (values.empty()) return 0;
    const auto k = std::min(values.size() - 1, values.size() * static_cast<std::size_t>(std::clamp(percent, 0, 100)) / 100);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

// ---- Terrain drawing

struct Unit {
    int x, y;
    std::uint8_t type, owner;
    std::uint16_t data;
};

struct DrawnMap {
    int side;
    std::vector<std::uint16_t> squares;  // row after row
    std::vector<Unit> units;
    std::uint16_t& at(int x, int y) { return squares[static_cast<std::size_t>(y * side + x)]; }
};

bool isWater(std::uint16_t code) { return code == square::Water; }

int baseRadius(int side) { return 3 + side / 32; }

// Start locations spread on a ring around the middle, each moved a little to where the
// most land lies, on a clearing of plain land with a worker and a gold mine.
std::vector<std::uint8_t> placeBases(DrawnMap& map, Rng& rng) {
    const int n = map.side, radius = baseRadius(n), reach = n / 10, players = playerCount(n);
    const int low = radius + 1, high = n - radius - 2;
    // Land squares in the square around a place, from running sums over the map.
    std::vector<int> sums(static_cast<std::size_t>((n + 1) * (n + 1)), 0);
    auto sum = [&](int x, int y) -> int& { return sums[static_cast<std::size_t>(y * (n + 1) + x)]; };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) sum(x + 1, y + 1) = sum(x, y + 1) + sum(x + 1, y) - sum(x, y) + !isWater(map.at(x, y));
    auto landAround = [&](int x, int y) {
        const int x0 = x - radius, y0 = y - radius, x1 = x + radius + 1, y1 = y + radius + 1;
        return sum(x1, y1) - sum(x0, y1) - sum(x1, y0) + sum(x0, y0);
    };

    std::vector<std::uint8_t> clearing(map.squares.size(), 0);
    const double pi = 3.14159265358979;
    const double turn = rng.between(0, 359) * pi / 180;
    for (int p = 0; p < players; ++p) {
        const double angle = turn + 2 * pi * p / players;
        const int tx = std::clamp(static_cast<int>(n / 2 + 0.34 * n * std::cos(angle)), low, high);
        const int ty = std::clamp(static_cast<int>(n / 2 + 0.34 * n * std::sin(angle)), low, high);
        int cx = tx, cy = ty, best = -1;
        for (int y = std::max(low, ty - reach); y <= std::min(high, ty + reach); ++y)
            for (int x = std::max(low, tx - reach); x <= std::min(high, tx + reach); ++x) {
                const int score = 4 * landAround(x, y) - std::abs(x - tx) - std::abs(y - ty);
                if (score > best) best = score, cx = x, cy = y;
            }
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (dx * dx + dy * dy <= radius * radius) {
                    map.at(cx + dx, cy + dy) = square::Land;
                    clearing[static_cast<std::size_t>((cy + dy) * n + cx + dx)] = 1;
                }
        const auto owner = static_cast<std::uint8_t>(p);
        const bool orc = p % 2 == 1;
        map.units.push_back({cx, cy, orc ? OrcStart : HumanStart, owner, 0});
        map.units.push_back({cx - 2, cy + 1, orc ? Peon : Peasant, owner, 1});
        map.units.push_back({cx + 1, cy - 1, GoldMine, NeutralPlayer, 40});  // 40 x 2500 gold
    }
    return clearing;
}

// Turns the `percent` of the plain land (outside the clearings) where `field` is
// highest into `code`.
void coverLand(DrawnMap& map, const std::vector<std::uint8_t>& clearing, const std::vector<double>& field, int percent,
               std::uint16_t code) {
    std::vector<double> candidates;
    candidates.reserve(map.squares.size());
    for (std::size_t i = 0; i < map.squares.size(); ++i)
        if (map.squares[i] == square::Land && !clearing[i]) candidates.push_back(field[i]);
    const double cut = quantile(candidates, 100 - percent);
    for (std::size_t i = 0; i < map.squares.size(); ++i)
        if (map.squares[i] == square::Land && !clearing[i] && field[i] > cut) map.squares[i] = code;
}

// Every square beside the water becomes coast: the rough kind where trees or rock
// meet the water, and here and there elsewhere.
void drawShores(DrawnMap& map, std::uint32_t seed) {
    const int n = map.side;
    std::vector<std::uint16_t> shore = map.squares;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const std::uint16_t code = map.at(x, y);
            if (isWater(code)) continue;
            bool besideWater = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < n && ny < n && isWater(map.at(nx, ny))) besideWater = true;
                }
            if (!besideWater) continue;
            const bool rough = code == square::Trees || code == square::Rock || hash(seed, x, y) % 4 == 0;
            shore[static_cast<std::size_t>(y * n + x)] = rough ? square::RoughCoast : square::Coast;
        }
    map.squares = std::move(shore);
}

// A wall across the open land below the first base.
void drawWall(DrawnMap& map) {
    const int n = map.side, radius = baseRadius(n);
    const Unit& start = map.units.front();
    const int y = std::min(n - 1, start.y + radius + 2);
    for (int x = std::max(0, start.x - radius); x <= std::min(n - 1, start.x + radius); ++x)
        if (map.at(x, y) == square::Land || map.at(x, y) == square::Dirt) map.at(x, y) = square::Wall;
}

void markUnits(DrawnMap& map) {
    for (const Unit& unit : map.units) {
        if (unit.type == GoldMine) {
            for (int y = unit.y; y < unit.y + 3; ++y)
                for (int x = unit.x; x < unit.x + 3; ++x) map.at(x, y) |= square::BuildingMark;
        } else if (unit.type == Peasant || unit.type == Peon) {
            map.at(unit.x, unit.y) |= square::UnitMark;
        }
    }
}

// Sea below a height, bases, then mountains on the heights, forests and dirt patches
// on the land left over, shores, a wall on some maps, and the units' marks.
void drawTerrain(DrawnMap& map, const MapSpec& mapSpec) {
    const int n = map.side;
    Rng rng(mapSpec.seed);
    const int waterPercent = mapSpec.water >= 0 ? std::min(mapSpec.water, 95) : rng.between(8, 45);
    const int rockPercent = rng.between(2, 7);
    const int forestPercent = rng.between(18, 38);
    const int dirtPercent = rng.between(4, 14);
    const bool walls = rng.between(0, 2) == 0;
    const double cell = std::max(8.0, n / 4.0);

    const std::vector<double> elevation = noiseField(hash(mapSpec.seed, 1u), n, cell);
    const std::vector<double> forest = noiseField(hash(mapSpec.seed, 2u), n, cell / 2);
    // Dirt lies where the forest is thinnest: clearings and paths between the woods.
    std::vector<double> openness(forest.size());
    std::transform(forest.begin(), forest.end(), openness.begin(), [](double value) { return -value; });

    const double sea = quantile(elevation, waterPercent);
    for (std::size_t i = 0; i < map.squares.size(); ++i)
        map.squares[i] = elevation[i] < sea ? square::Water : square::Land;
    const std::vector<std::uint8_t> clearing = placeBases(map, rng);
    coverLand(map, clearing, elevation, rockPercent, square::Rock);
    coverLand(map, clearing, forest, forestPercent, square::Trees);
    coverLand(map, clearing, openness, dirtPercent, square::Dirt);
    drawShores(map, mapSpec.seed);
    if (walls) drawWall(map);
    markUnits(map);
}

// The tile of a square: the solid tile of its kind, in one of four variants.
std::uint16_t tileOf(std::uint16_t code, std::uint32_t variation) {
    std::uint16_t tile = 0x0050;  // light ground
    switch (code & 0x00FF) {
        case square::Water: tile = 0x0010; break;
        case square::Coast & 0xFF:
        case square::RoughCoast & 0xFF: tile = 0x0030; break;
        case square::Dirt: tile = 0x0060; break;
        case square::Trees: tile = 0x0070; break;
        case square::Rock: tile = 0x0080; break;
        case square::Wall: tile = 0x00A0; break;
        default: break;
    }
    return static_cast<std::uint16_t>(tile | (variation & 3));
}

// The game's path-finding regions, roughly: the programs never read them.
std::uint16_t regionOf(std::uint16_t code) {
    switch (code & 0x00FF) {
        case square::Water: return 0x4000;
        case square::Trees: return 0xFFFD;
        case square::Rock:
        case square::Wall: return 0xFFFE;
        default: return 0x0000;
    }
}

// ---- Writing

class SectionWriter {
public:
    explicit SectionWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void begin(std::string_view name, std::size_t length) {  // a 4-character name
        out_.insert(out_.end(), name.begin(), name.end());
        dword(static_cast<std::uint32_t>(length));
        end_ = out_.size() + length;
    }
    // Every section must hold exactly the length its header gave.
    void end() const {
        if (out_.size() != end_) throw std::logic_error("map section written with the wrong length");
    }
    void byte(std::uint8_t value) { out_.push_back(value); }
    void word(std::uint16_t value) {
        out_.push_back(static_cast<std::uint8_t>(value));
        out_.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void dword(std::uint32_t value) {
        word(static_cast<std::uint16_t>(value));
        word(static_cast<std::uint16_t>(value >> 16));
    }
    void zeros(std::size_t count) { out_.insert(out_.end(), count, 0); }
    void words(const std::vector<std::uint16_t>& values) {
        const std::size_t at = out_.size();
        out_.resize(at + 2 * values.size());
        std::uint8_t* p = out_.data() + at;
        for (std::uint16_t value : values) {
            *p++ = static_cast<std::uint8_t>(value);
            *p++ = static_cast<std::uint8_t>(value >> 8);
        }
    }

private:
    std::vector<std::uint8_t>& out_;
    std::size_t end_ = 0;
};

void writeHeader(SectionWriter& w, const MapSpec& mapSpec) {
    const int players = playerCount(mapSpec.side);
    w.begin("TYPE", 16);
    for (char c : std::string_view("WAR2 MAP")) w.byte(static_cast<std::uint8_t>(c));
    w.zeros(2);
    w.byte(0x0A);
    w.byte(0xFF);
    w.dword(hash(mapSpec.seed, 0x1Du));
    w.end();

    w.begin("VER ", 2);
    w.word(mapSpec.expansion ? 0x13 : 0x11);
    w.end();

    w.begin("DESC", 32);
    for (std::size_t i = 0; i < 32; ++i)
        w.byte(i < mapSpec.description.size() ? static_cast<std::uint8_t>(mapSpec.description[i]) : 0);
    w.end();

    w.begin("OWNR", 16);
    for (int slot = 0; slot < PlayerSlots; ++slot)
        w.byte(slot < players ? PersonController : slot == NeutralPlayer ? NeutralController : NobodyController);
    w.end();

    if (mapSpec.eraxAfterEra) {
        w.begin("ERA ", 2);
        w.word(mapSpec.eraFallback);
        w.end();
        w.begin("ERAX", 2);
        w.word(mapSpec.terrain);
        w.end();
    } else {
        w.begin(mapSpec.expansion ? "ERAX" : "ERA ", 2);
        w.word(mapSpec.terrain);
        w.end();
    }

    w.begin("DIM ", 4);
    w.word(static_cast<std::uint16_t>(mapSpec.side));
    w.word(static_cast<std::uint16_t>(mapSpec.side));
    w.end();

    // Unit and upgrade data: "use the game's defaults", the tables left empty.
    const std::size_t unitData = mapSpec.expansion ? ExpansionUnitDataLength : UnitDataLength;
    w.begin("UDTA", unitData);
    w.word(1);
    w.zeros(unitData - 2);
    w.end();
    if (mapSpec.allowances) {
        // What each player may build, research and cast: everything.
        w.begin("ALOW", AllowancesLength);
        for (std::size_t i = 0; i < AllowancesLength; ++i) w.byte(0xFF);
        w.end();
    }
    w.begin("UGRD", UpgradeDataLength);
    w.word(1);
    w.zeros(UpgradeDataLength - 2);
    w.end();

    w.begin("SIDE", 16);  // 0 human, 1 orc, 2 neutral
    for (int slot = 0; slot < PlayerSlots; ++slot) w.byte(static_cast<std::uint8_t>(slot < players ? slot % 2 : 2));
    w.end();
    const std::pair<std::string_view, std::uint16_t> resources[] = {{"SGLD", 2000}, {"SLBR", 1000}, {"SOIL", 1000}};
    for (const auto& [name, amount] : resources) {
        w.begin(name, 32);
        for (int slot = 0; slot < PlayerSlots; ++slot) w.word(slot < players ? amount : 0);
        w.end();
    }
    w.begin("AIPL", 16);
    w.zeros(16);
    w.end();
}

}  // namespace

MapSpec inLayout(MapSpec mapSpec, const Layout& layout, std::uint8_t eraFallback) {
    mapSpec.eraxAfterEra = layout.eraxAfterEra;
    mapSpec.allowances = layout.allowances;
    mapSpec.expansion = layout.expansion;
    mapSpec.eraFallback = eraFallback;
    return mapSpec;
}

std::size_t squareCodeOffset(const MapSpec& mapSpec) {
    checkSide(mapSpec.side);
    const auto squares = static_cast<std::size_t>(mapSpec.side) * static_cast<std::size_t>(mapSpec.side);
    return headerLength(mapSpec) + SectionHeaderLength + 2 * squares + SectionHeaderLength;
}
std::size_t squareCodeOffset(int side, bool expansion) { return squareCodeOffset(layoutOf(side, expansion)); }

std::size_t naturalLength(const MapSpec& mapSpec) {
    checkSide(mapSpec.side);
    const auto squares = static_cast<std::size_t>(mapSpec.side) * static_cast<std::size_t>(mapSpec.side);
    return headerLength(mapSpec) + 5 * SectionHeaderLength + 7 * squares + UnitRecordLength * unitCount(mapSpec.side);
}
std::size_t naturalLength(int side, bool expansion) { return naturalLength(layoutOf(side, expansion)); }

std::vector<std::uint8_t> makeMap(const MapSpec& mapSpec) {
    const std::size_t natural = naturalLength(mapSpec);
    const std::size_t length = mapSpec.length.value_or(natural);
    const int n = mapSpec.side;
    DrawnMap map{n, std::vector<std::uint16_t>(static_cast<std::size_t>(n * n)), {}};
    drawTerrain(map, mapSpec);

    // A longer file carries more units (workers scattered over the map); what does not
    // fill a whole record is zero bytes at the end of the UNIT data.
    const std::size_t padding = length > natural ? length - natural : 0;
    const int players = playerCount(n);
    for (std::size_t i = 0; i < padding / UnitRecordLength; ++i) {
        const auto h = hash(mapSpec.seed, static_cast<int>(i), 0x9AD);
        const int owner = static_cast<int>(i % static_cast<std::size_t>(players));
        map.units.push_back({static_cast<int>(h % static_cast<std::uint32_t>(n)), static_cast<int>((h >> 8) % static_cast<std::uint32_t>(n)),
                             owner % 2 ? Peon : Peasant, static_cast<std::uint8_t>(owner), 0});
    }

    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::max(length, natural));
    SectionWriter w(bytes);
    writeHeader(w, mapSpec);

    const std::size_t squares = map.squares.size();
    std::vector<std::uint16_t> tiles(squares), regions(squares);
    for (std::size_t i = 0; i < squares; ++i) {
        tiles[i] = tileOf(map.squares[i], hash(mapSpec.seed, static_cast<std::uint32_t>(i)) >> 3);
        regions[i] = regionOf(map.squares[i]);
    }
    w.begin("MTXM", 2 * squares);
    w.words(tiles);
    w.end();
    w.begin("SQM ", 2 * squares);
    w.words(map.squares);
    w.end();
    w.begin("OILM", squares);
    w.zeros(squares);
    w.end();
    w.begin("REGM", 2 * squares);
    w.words(regions);
    w.end();

    w.begin("UNIT", UnitRecordLength * map.units.size() + padding % UnitRecordLength);
    for (const Unit& unit : map.units) {
        w.word(static_cast<std::uint16_t>(unit.x));
        w.word(static_cast<std::uint16_t>(unit.y));
        w.byte(unit.type);
        w.byte(unit.owner);
        w.word(unit.data);
    }
    w.zeros(padding % UnitRecordLength);
    w.end();

    bytes.resize(length);  // a shorter file is the same map cut off
    return bytes;
}

void writeMap(const std::filesystem::path& path, const MapSpec& mapSpec) {
    const std::vector<std::uint8_t> bytes = makeMap(mapSpec);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.string().c_str(), "wb"), &std::fclose);
    if (!file) throw std::runtime_error("cannot create " + path.string());
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    if (!written || std::fclose(file.release()) != 0) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace pudgen
