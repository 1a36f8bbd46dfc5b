// What one Del costs in the folder it is run in, against the unlink itself: the program
// erases a map with platform::eraseFile (its DOS name looked up in the folder's view,
// the host file removed, the view told), which is all that Del does to the folder.
// The view is read first, as the program's start-up has done before any Del. Half the
// files named are erased that way, the other half by unlink(2) alone, each timed on
// its own; the medians are printed in ms, the program's first:
//
//   erase-cost HOST-NAME...     (in the map folder; the files are gone afterwards)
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
    const auto view = platform::dosview::current();
    const int half = (argc - 1) / 2;
    std::vector<std::string> dosNames;
    for (int i = 1; i <= half; ++i) {
        const auto entry = view->findHostName(argv[i]);
        if (!entry) {
            std::fprintf(stderr, "erase-cost: %s is not in the folder\n", argv[i]);
            return 1;
        }
        dosNames.emplace_back(view->dosName(*entry));
    }
    std::vector<double> program, unlinked;
    for (const std::string& name : dosNames) {
        const auto start = Clock::now();
        platform::eraseFile(name);
        program.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    for (int i = half + 1; i < argc; ++i) {
        const auto start = Clock::now();
        if (unlink(argv[i]) != 0) {
            std::perror(argv[i]);
            return 1;
        }
        unlinked.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf("%.4f %.4f\n", median(program), median(unlinked));
}
