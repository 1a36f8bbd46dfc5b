// The least a browse key's sixel picture could cost if it sent just what the key
// changed as plain sixel pictures (bench/plainsixel.hpp says what they hold): for each
// frame that differs from the one before it, the bytes of the shortest plain pictures
// of the changed area, at the terminal's scale. Not counted: placing the cursor on the
// area and hiding it, which any picture of part of the screen needs, nor the growth of
// the area to the cell corner a picture must start at. A picture that paints some
// unchanged pixels again where that joins runs (as the program's may) can cost less.
//
//   sixel-floor SCALE FRAME...   # frames in order (320 x 200 palette indices each)
//
// Prints the mean bytes over the frames that differ from the one before them (the
// first frame is what the terminal shows at the start) and how many those were.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "plainsixel.hpp"

namespace {

floor_sixel::Frame readFrame(const char* path) {
    std::ifstream in(path, std::ios::binary);
    floor_sixel::Frame frame((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (frame.size() != static_cast<std::size_t>(floor_sixel::Width * floor_sixel::Height)) {
        std::fprintf(stderr, "sixel-floor: %s is not a 320 x 200 frame\n", path);
        std::exit(1);
    }
    return frame;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: sixel-floor SCALE FRAME...\n");
        return 2;
    }
    const int scale = std::atoi(argv[1]);
    if (scale < 1 || scale > 16) {
        std::fprintf(stderr, "sixel-floor: the scale is 1 to 16\n");
        return 2;
    }
    floor_sixel::Frame shown = readFrame(argv[2]);
    std::size_t total = 0, keys = 0;
    for (int i = 3; i < argc; ++i) {
        floor_sixel::Frame frame = readFrame(argv[i]);
        if (frame == shown) continue;
        for (const std::string& picture : floor_sixel::changedAreaPictures(frame, shown, scale)) total += picture.size();
        ++keys;
        shown = std::move(frame);
    }
    if (keys == 0) {
        std::fprintf(stderr, "sixel-floor: no frame differs from the one before it\n");
        return 1;
    }
    std::printf("%.0f %zu\n", static_cast<double>(total) / static_cast<double>(keys), keys);
    return 0;
}
