// A private empty folder, made the current directory once per fuzzer process: the DOS
// services work on the current directory. On /dev/shm where there is one, so that
// writing an input as a file costs no disk.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzing {

inline void enterPrivateFolder() {
    static const bool entered = [] {
        struct stat st{};
        std::string pattern = ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
        pattern += "/quorlan-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
            std::perror("quorlan fuzz folder");
            std::abort();
        }
        return true;
    }();
    (void)entered;
}

// Replaces the file `name` of the current directory with `size` bytes.
inline void writeWholeFile(const char* name, const void* data, std::size_t size) {
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr || (size != 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::perror(name);
        std::abort();
    }
}

}  // namespace fuzzing
