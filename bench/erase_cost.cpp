// What one Del costs in the folder it is run in, against the least a Del can do: the
// program erases a map with platform::eraseFile (its DOS name looked up in the folder's
// view, the file looked at and removed, the view told), which is all that Del does to
// the folder. The view is read first, as the program's start-up has done before any
// Del. The first half of the files named are erased that way, the second half by
// lstat(2) and unlink(2) alone (a Del must refuse a read-only file, so it must look at
// the file first), one of each in turn, each timed on its own; the medians are
// printed in ms, the program's first:
//
//   erase-cost HOST-NAME...     (in the map folder; the files are gone afterwards;
//                                an even number of them)
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/dosfile.hpp"
#include "platform/dos/dosview.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: erase-cost HOST-NAME HOST-NAME...\n");
        return 2;
    }
    const int half = (argc - 1) / 2;
    std::vector<std::string> dosNames;
    {
        // Let go before the erases: a view still held is read again at the next need
        // rather than changed, which would time a reread of the folder.
        const auto view = platform::dosview::current();
        for (int i = 1; i <= half; ++i) {
            const auto entry = view->findHostName(argv[i]);
            if (!entry) {
                std::fprintf(stderr, "erase-cost: %s is not in the folder\n", argv[i]);
                return 1;
            }
            dosNames.emplace_back(view->dosName(*entry));
        }
    }
    // Taken in turns, so that the machine's load weighs on both alike.
    std::vector<double> program, unlinked;
    for (int k = 0; k < half; ++k) {
        auto start = Clock::now();
        platform::eraseFile(dosNames[static_cast<std::size_t>(k)]);
        program.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // The floor: what any Del that keeps read-only files and links must do, a look
        // at the file and its removal.
        const char* other = argv[half + 1 + k];
        start = Clock::now();
        struct stat st{};
        if (lstat(other, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0 || unlink(other) != 0) {
            std::perror(other);
            return 1;
        }
        unlinked.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf("%.4f %.4f\n", median(program), median(unlinked));
}
