// A child for the command line tests: writes how many arguments its C run-time gave
// it, and each of them, one a line (UTF-8), to the file that QUORLAN_ECHO_FILE names.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/host/windows/utf16.hpp"

int wmain(int argc, wchar_t** argv) {
    const wchar_t* report = ::_wgetenv(L"QUORLAN_ECHO_FILE");
    if (report == nullptr) return 2;
    std::string text = std::to_string(argc - 1) + "\n";
    for (int i = 1; i < argc; ++i) text += platform::host::toUtf8(argv[i]) + "\n";
    FILE* out = ::_wfopen(report, L"wb");
    if (out == nullptr) return 3;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && written ? 0 : 4;
}
