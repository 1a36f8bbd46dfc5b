// Why the screen cannot be drawn in a window smaller than 80 x 25, laid out for that
// window: the terminal writes it as bytes, the Windows console into its cells.
#pragma once

#include <string>
#include <vector>

namespace platform {

// One line of the notice, at its 1-based row and column of the window.
struct NoticeLine {
    int row = 1;
    int col = 1;
    std::string text;
};

// The notice centred in a window of `width` x `height`, in the longest wording whose
// lines (broken at spaces, a size never broken) all fit; in the smallest windows what
// fits of the shortest.
std::vector<NoticeLine> tooSmallNoticeLines(int width, int height);

// Bytes that clear the terminal and show the notice.
std::string tooSmallNotice(int width, int height);

}  // namespace platform
