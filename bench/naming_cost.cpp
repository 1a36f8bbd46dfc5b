// What naming a folder costs, without the disk: N names added to a DOS view and named
// (every alias given),
// then one erased and one created, as the program does on Del and on a new file.
// Instructions per file come from callgrind:
//
//   valgrind --tool=callgrind --callgrind-out-file=/dev/null
//       --toggle-collect='platform::dosview::View::finish*'
//       --toggle-collect='platform::dosview::View::findDosBase*' naming-cost 100000 long
//   (one command line)
//
// naming-cost N [short|long]: N names MAP00001.PUD ... MAP50000.PUD, MAQ00001.PUD ...
// (8.3 up to 100,000, as in bench/run.sh's folders) or campaign-map-000001.pud ...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos/dosattr.hpp"
#include "platform/dos/dosview.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: naming-cost N [short|long]\n");
        return 2;
    }
    const int n = std::atoi(argv[1]);
    const bool longNames = argc > 2 && std::string(argv[2]) == "long";
    const auto nameOf = [&](int i) {
        char name[32];
        if (longNames)
            std::snprintf(name, sizeof name, "campaign-map-%06d.pud", i);
        else
            std::snprintf(name, sizeof name, "MA%c%05d.PUD", "PQRSTUVWXYZ"[((i - 1) / 50000) % 11],
                          (i - 1) % 50000 + 1);
        return std::string(name);
    };
    platform::dosview::View view;
    for (int i = 1; i <= n; ++i) view.add(nameOf(i), platform::attr::Archive);
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const auto start = Clock::now();
    view.finish();
    // Aliases are given as entries are asked about: a look-up by DOS base gives all.
    (void)view.findDosBase("NOSUCH");
    const auto named = Clock::now();
    view.remove(nameOf(n / 2));
    const auto erased = Clock::now();
    view.add(longNames ? "campaign-map-new.pud" : "MAPNEW.PUD", platform::attr::Archive);
    const auto created = Clock::now();
    std::printf("%d %s names: named in %.1f ms; one erased in %.3f ms, one created in %.3f ms (%s)\n", n,
                longNames ? "long" : "8.3", ms(named - start), ms(erased - named), ms(created - erased),
                view.finished() ? "named at once" : "named at the next need");
}
