// The benchmark's sixel floor: read back as a terminal reads them, its plain pictures
// paint every pixel of their area, or just the changed ones, once, in its palette
// colour, at the scale; the pictures of a change cover just the changed area, in one
// picture or two.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "plainsixel.hpp"
#include "platform/pc/vga.hpp"
#include "support/picture_decoders.hpp"

using floor_sixel::Frame;
using floor_sixel::Height;
using floor_sixel::Rect;
using floor_sixel::Width;

namespace {

// Every colour, in runs of a few columns (which run-length coding shortens) and rows
// that differ, so that a band cut or shifted by a row shows.
Frame patterned() {
    Frame frame(static_cast<std::size_t>(Width * Height));
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            frame[static_cast<std::size_t>(y * Width + x)] = static_cast<std::uint8_t>((x / 5 + y * 13 + (x * y) % 3) & 255);
    return frame;
}

std::uint8_t at(const Frame& frame, int x, int y) { return frame[static_cast<std::size_t>(y * Width + x)]; }

// That `sixel` shows `frame`'s area at `scale`, painting only the pixels that differ
// from `was` where it is given (the first few pixels that do not are named).
void expectShows(const pictures::Sixel& sixel, const Frame& frame, Rect area, int scale, const Frame* was = nullptr) {
    ASSERT_TRUE(sixel.faults.empty()) << sixel.faults.front();
    EXPECT_EQ(sixel.pixelAspect, 1);
    EXPECT_EQ(sixel.aspectDivisor, 1);
    ASSERT_EQ(sixel.width, (area.right - area.left) * scale);
    ASSERT_EQ(sixel.height, (area.bottom - area.top) * scale);
    EXPECT_EQ(sixel.paintedTwice, 0);
    EXPECT_EQ(sixel.outside, 0);
    int wrong = 0;
    for (int y = 0; y < sixel.height && wrong < 5; ++y) {
        for (int x = 0; x < sixel.width && wrong < 5; ++x) {
            const int fx = area.left + x / scale, fy = area.top + y / scale;
            const int reg = sixel.at(x, y);
            if (was && at(*was, fx, fy) == at(frame, fx, fy)) {
                if (reg != -1) {
                    ADD_FAILURE() << "unchanged pixel " << x << "," << y << " painted";
                    ++wrong;
                }
                continue;
            }
            const platform::Rgb want = platform::VgaDefaultPalette[at(frame, fx, fy)];
            const auto found = sixel.registers.find(reg);
            const bool right = found != sixel.registers.end() &&
                               found->second == std::array<int, 3>{(want.r * 100 + 127) / 255, (want.g * 100 + 127) / 255,
                                                                   (want.b * 100 + 127) / 255};
            if (!right) {
                ADD_FAILURE() << "pixel " << x << "," << y << " in register " << reg;
                ++wrong;
            }
        }
    }
}

struct PictureCase {
    const char* name;
    Rect area;
    int scale;
};

class PlainPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(PlainPicture, PaintsEachPixelOnceInItsColour) {
    const Frame frame = patterned();
    const PictureCase& c = GetParam();
    expectShows(pictures::readSixel(floor_sixel::plainPicture(frame, nullptr, c.area, c.scale)), frame, c.area, c.scale);
}

TEST_P(PlainPicture, GivenTheShownFramePaintsJustTheChangedPixels) {
    const Frame was = patterned();
    Frame now = was;
    // Every third pixel of every other row changed, some bands not at all.
    for (int y = 0; y < Height; y += 2)
        for (int x = y % 3; x < Width; x += 3)
            if (y % 24 < 12) now[static_cast<std::size_t>(y * Width + x)] ^= 0x81;
    const PictureCase& c = GetParam();
    expectShows(pictures::readSixel(floor_sixel::plainPicture(now, &was, c.area, c.scale)), now, c.area, c.scale, &was);
}

INSTANTIATE_TEST_SUITE_P(Areas, PlainPicture,
                         testing::Values(PictureCase{"whole_frame", {0, 0, Width, Height}, 1},
                                         PictureCase{"whole_frame_scaled", {0, 0, Width, Height}, 2},
                                         // Heights that end in a part of a band.
                                         PictureCase{"rows_not_a_band", {17, 3, 161, 14}, 1},
                                         PictureCase{"scaled_rows_not_a_band", {250, 190, 320, 200}, 3},
                                         PictureCase{"one_pixel", {100, 100, 101, 101}, 2}),
                         [](const testing::TestParamInfo<PictureCase>& param) { return std::string(param.param.name); });

TEST(PlainPicture, OneColourIsARunPerBand) {
    const Frame frame(static_cast<std::size_t>(Width * Height), 1);
    const std::string picture = floor_sixel::plainPicture(frame, nullptr, {0, 0, Width, 12}, 2);
    // Four bands of one register, "#0!640~" each.
    EXPECT_LT(picture.size(), 80u) << picture;
    expectShows(pictures::readSixel(picture), frame, {0, 0, Width, 12}, 2);
}

TEST(ChangedArea, NothingChangedIsNoPicture) {
    const Frame frame = patterned();
    EXPECT_TRUE(floor_sixel::changedAreaPictures(frame, frame, 2).empty());
}

TEST(ChangedArea, ChangesFarApartAreTwoPicturesOfTheirOwnAreas) {
    const Frame was = patterned();
    Frame now = was;
    // A highlight in the list on the left, a corner of the map on the right.
    for (int x = 8; x < 120; ++x) now[static_cast<std::size_t>(40 * Width + x)] ^= 0x55;
    for (int y = 150; y < 170; ++y) now[static_cast<std::size_t>(y * Width + 300)] ^= 0x55;
    const auto pictures = floor_sixel::changedAreaPictures(now, was, 2);
    ASSERT_EQ(pictures.size(), 2u);
    expectShows(pictures::readSixel(pictures[0]), now, {8, 40, 120, 41}, 2, &was);
    expectShows(pictures::readSixel(pictures[1]), now, {300, 150, 301, 170}, 2, &was);
}

TEST(ChangedArea, ChangesCloseTogetherAreOnePicture) {
    const Frame was = patterned();
    Frame now = was;
    for (int y = 60; y < 90; ++y)
        for (int x = 100; x < 140; ++x)
            if (x != 120) now[static_cast<std::size_t>(y * Width + x)] ^= 0x0F;
    const auto pictures = floor_sixel::changedAreaPictures(now, was, 1);
    ASSERT_EQ(pictures.size(), 1u);
    // Column 120 left as shown or painted again in its own colour, whichever is shorter.
    const pictures::Sixel sixel = pictures::readSixel(pictures[0]);
    ASSERT_EQ(sixel.width, 40);
    ASSERT_EQ(sixel.height, 30);
    if (sixel.at(20, 0) == -1)
        expectShows(sixel, now, {100, 60, 140, 90}, 1, &was);
    else
        expectShows(sixel, now, {100, 60, 140, 90}, 1);
}

TEST(ChangedArea, ScatteredChangesAreNotPaintedAsTheirWholeRectangle) {
    const Frame was = patterned();
    Frame now = was;
    for (int y = 20; y < 180; y += 40) now[static_cast<std::size_t>(y * Width + 10 + y)] ^= 0x3C;
    std::size_t bytes = 0;
    int painted = 0;
    for (const std::string& picture : floor_sixel::changedAreaPictures(now, was, 2)) {
        bytes += picture.size();
        const pictures::Sixel sixel = pictures::readSixel(picture);
        ASSERT_TRUE(sixel.faults.empty()) << sixel.faults.front();
        painted += static_cast<int>(std::count_if(sixel.pixels.begin(), sixel.pixels.end(), [](int p) { return p >= 0; }));
    }
    EXPECT_EQ(painted, 4 * 2 * 2);  // four frame pixels at scale 2
    EXPECT_LT(bytes * 10, floor_sixel::plainPicture(now, nullptr, {30, 20, 151, 141}, 2).size());
}

}  // namespace
