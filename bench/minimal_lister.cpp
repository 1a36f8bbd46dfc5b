// The least a program can do to write Brindex's listing: one directory read, and for
// each map file an open, its first 128 bytes read at once (the description at 42, the
// terrain at 106 or in the ERAX section after it), a close, and the same line; the whole listing written at once. The yardstick
// for `brindex /f`, which goes through the DOS file view and its I/O checks.
//
// Usage: minimal-lister [OUTPUT]   (default MINIMAL.TXT, in the current directory)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "terrain_of.hpp"

namespace {

const char* const DayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const TerrainNames[] = {"Forest    ", "Winter    ", "Wasteland ", "Swampland "};

const char* sizeWord(long long size) {
    const long long q = size / 1000;
    if (q >= 13 && q <= 20) return "32x32";
    if (q >= 26 && q <= 64) return "64x64";
    if (q >= 69 && q <= 90) return "96x96";
    if (q >= 118 && q <= 200) return "128x128";
    return " ??";
}

bool isMapName(const std::string& name) {
    if (name.size() < 5) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".PUD";
}

std::tm today() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
        gmtime_r(&now, &t);
    } else {
        localtime_r(&now, &t);
    }
    return t;
}

void fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const char* output = argc > 1 ? argv[1] : "MINIMAL.TXT";

    std::vector<std::string> names;
    DIR* dir = opendir(".");
    if (!dir) fail(".");
    while (const dirent* entry = readdir(dir)) {
        if (isMapName(entry->d_name)) names.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());

    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) fail("getcwd");
    const std::tm t = today();
    const std::string dashes(79, '-');

    std::string out;
    out.reserve(names.size() * 66 + 512);
    out += " WarCraft II PUD Directory Listing of ";
    out += std::string(cwd).substr(0, 255);
    out += "\r\n Created ";
    out += DayNames[t.tm_wday];
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) on "literal" + string&&.
    out += ' ';
    out += std::to_string(t.tm_mon + 1);
    out += '-';
    out += std::to_string(t.tm_mday);
    out += '-';
    out += std::to_string(t.tm_year + 1900);
    out += "\r\n";
    out += dashes;
    out += "\r\n";

    long long count = 0;
    long long total = 0;
    for (const std::string& name : names) {
        const int fd = open(name.c_str(), O_RDONLY);
        if (fd < 0) fail(name.c_str());
        struct stat st {};
        if (fstat(fd, &st) != 0) fail(name.c_str());
        if (S_ISDIR(st.st_mode)) {
            close(fd);
            continue;
        }
        unsigned char head[128];
        const ssize_t got = pread(fd, head, sizeof head, 0);
        if (got <= 106) fail(name.c_str());
        char description[31];
        std::memcpy(description, head + 42, sizeof description);
        const unsigned char terrain = terrainOf(head, static_cast<std::size_t>(got));
        close(fd);

        std::string dosName = name;
        for (char& c : dosName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (dosName.size() < 15) dosName.append(15 - dosName.size(), ' ');
        out += dosName;
        out.append(description, sizeof description);
        out += terrain < 4 ? TerrainNames[terrain] : "Unknown   ";
        out += sizeWord(std::min<long long>(st.st_size, INT32_MAX));
        out += "\r\n";
        ++count;
        total += std::min<long long>(st.st_size, INT32_MAX);
    }
    out += dashes + "\r\nTotal of " + std::to_string(count) + " PUD file(s), occupying " + std::to_string(total) +
           " bytes\r\n";

    const int fd = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) fail(output);
    for (std::size_t done = 0; done < out.size();) {
        const ssize_t n = write(fd, out.data() + done, out.size() - done);
        if (n <= 0) fail(output);
        done += static_cast<std::size_t>(n);
    }
    if (close(fd) != 0) fail(output);
    return 0;
}
