// A private empty folder, made the current directory once per fuzzer process (the DOS
// services work on the current directory) and removed when the process ends. On
// /dev/shm where there is one, so that writing an input as a file costs no disk.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzing {

inline std::string& privateFolder() {
    static std::string path;
    return path;
}

inline void enterPrivateFolder() {
    if (!privateFolder().empty()) return;
    struct stat st{};
    std::string pattern = ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    pattern += "/quorlan-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
        std::perror("quorlan fuzz folder");
        std::abort();
    }
    privateFolder() = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(privateFolder(), ignored);
    });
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
