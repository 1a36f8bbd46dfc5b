#include "platform/printer/printqueue.hpp"

#include <cups/cups.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/host/posix/brokenpipe.hpp"
#include "platform/host/doserrors.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/presentation/services.hpp"

namespace platform {

namespace {

#define CUPS_FUNCTIONS(X)                                                                             \
    X(cupsServer) X(ippPort) X(cupsEncryption) X(httpConnect2) X(httpClose) X(httpGetFd)             \
    X(cupsGetNamedDest) X(cupsGetOption) X(cupsFreeDests) X(cupsCreateJob) X(cupsStartDocument)      \
    X(cupsWriteRequestData) X(cupsFinishDocument) X(cupsCancelJob2)

struct Cups {
#define CUPS_POINTER(name) decltype(&::name) name = nullptr;
    CUPS_FUNCTIONS(CUPS_POINTER)
#undef CUPS_POINTER
};

// The library's functions, or null when it is not installed (then there is no print
// system to reach).
const Cups* cups() {
    static const Cups* const loaded = []() -> const Cups* {
        void* library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        static Cups functions;
        bool complete = true;
#define CUPS_LOOKUP(name)                                                                     \
    functions.name = reinterpret_cast<decltype(functions.name)>(::dlsym(library, #name)); \
    complete = complete && functions.name != nullptr;
        CUPS_FUNCTIONS(CUPS_LOOKUP)
#undef CUPS_LOOKUP
        return complete ? &functions : nullptr;
    }();
    return loaded;
}

constexpr int ConnectMilliseconds = 30'000;
// Written a piece at a time, each once the connection takes more: a scheduler that
// holds the program then holds it where Ctrl-Break is seen.
constexpr std::size_t PieceSize = 4096;

}  // namespace

struct PrintQueueJob {
    http_t* http = nullptr;
    std::string destination;
    int id = 0;
};

void PrintQueueJobDeleter::operator()(PrintQueueJob* job) const {
    if (job->http) {
        const BrokenPipeHeld held;
        cups()->httpClose(job->http);
    }
    delete job;
}

int openPrintQueueJob(PrintQueueJobHandle& job, std::string_view title) {
    job.reset();
    const Cups* lib = cups();
    if (!lib) return FileNotFound;
    const BrokenPipeHeld held;
    PrintQueueJobHandle opened(new PrintQueueJob);
    opened->http = lib->httpConnect2(lib->cupsServer(), lib->ippPort(), nullptr, AF_UNSPEC, lib->cupsEncryption(), 1,
                                     ConnectMilliseconds, nullptr);
    if (!opened->http) return FileNotFound;
    // No name: the default, which LPDEST or PRINTER choose as they do for lpr.
    cups_dest_t* dest = lib->cupsGetNamedDest(opened->http, nullptr, nullptr);
    if (!dest) return FileNotFound;
    const char* accepting = lib->cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const bool refuses = accepting != nullptr && std::strcmp(accepting, "true") != 0;
    opened->destination = dest->name;
    lib->cupsFreeDests(1, dest);
    if (refuses) return AccessDenied;

    const std::string name(title);
    opened->id = lib->cupsCreateJob(opened->http, opened->destination.c_str(), name.c_str(), 0, nullptr);
    if (opened->id <= 0) return AccessDenied;
    if (lib->cupsStartDocument(opened->http, opened->destination.c_str(), opened->id, name.c_str(), CUPS_FORMAT_TEXT,
                               1) != HTTP_STATUS_CONTINUE) {
        cancelPrintQueueJob(*opened);
        return AccessDenied;
    }
    job = std::move(opened);
    return 0;
}

bool writePrintQueueJob(PrintQueueJob& job, std::string_view text) {
    const Cups& lib = *cups();
    const BrokenPipeHeld held;
    while (!text.empty()) {
        pollfd out{lib.httpGetFd(job.http), POLLOUT, 0};
        if (::poll(&out, 1, 0) == 0) {
            waitForDevice(out.fd);
            if (breakRequested()) return false;
            continue;
        }
        const std::size_t piece = std::min(text.size(), PieceSize);
        if (lib.cupsWriteRequestData(job.http, text.data(), piece) != HTTP_STATUS_CONTINUE) return false;
        text.remove_prefix(piece);
    }
    return true;
}

bool finishPrintQueueJob(PrintQueueJob& job) {
    const BrokenPipeHeld held;
    return cups()->cupsFinishDocument(job.http, job.destination.c_str()) < IPP_STATUS_REDIRECTION_OTHER_SITE;
}

void cancelPrintQueueJob(PrintQueueJob& job) {
    const BrokenPipeHeld held;
    // The document's request is cut off first, so that the connection is free again.
    const Cups& lib = *cups();
    lib.httpClose(job.http);
    job.http = nullptr;
    if (job.id > 0) lib.cupsCancelJob2(CUPS_HTTP_DEFAULT, job.destination.c_str(), job.id, 0);
}

}  // namespace platform
