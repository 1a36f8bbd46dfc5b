// Ctrl-C, Ctrl-Break and the end of the console session on a Windows host, through
// the console's control handler (it runs on a thread of its own).
#include "platform/host/interrupts.hpp"

#include <windows.h>

#include <atomic>

#include "platform/host/unfinishedfiles.hpp"

namespace platform::host {

namespace {

std::atomic<void (*)()> interruptHandler{nullptr};
std::atomic<bool> endingTaken{false};
std::atomic<bool> interruptEnds{false};  // Ctrl-C is a request to end (no handler of it)
// The thread that took the interrupt: the program's own. A read or write of it that
// waits on a device, a pipe or a printer is cut short at Ctrl-C (it then fails with
// ERROR_OPERATION_ABORTED, which the host's reads and writes take as "interrupted"),
// as a signal cuts a POSIX wait short, so that the program sees the break at once.
std::atomic<HANDLE> programThread{nullptr};

BOOL WINAPI onControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            if (auto handler = interruptHandler.load(); handler != nullptr) {
                handler();
                if (const HANDLE thread = programThread.load(); thread != nullptr) ::CancelSynchronousIo(thread);
                return TRUE;
            }
            if (interruptEnds.load()) removeUnfinishedFiles();
            return FALSE;  // the next handler (the default one ends the program)
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // The program ends as it would without us, once a file half written
            // under a temporary name is gone.
            if (endingTaken.load()) removeUnfinishedFiles();
            return FALSE;
        default: return FALSE;
    }
}

// One handler for both kinds of events, registered while either is taken.
void registerHandler() {
    static std::atomic<bool> registered{false};
    if (!registered.exchange(true)) ::SetConsoleCtrlHandler(onControl, TRUE);
}

}  // namespace

void takeInterrupt(void (*onInterrupt)()) {
    if (programThread.load() == nullptr) {
        HANDLE thread = nullptr;
        if (::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &thread, 0, FALSE,
                              DUPLICATE_SAME_ACCESS))
            programThread.store(thread);
    }
    interruptHandler.store(onInterrupt);
    registerHandler();
}

void releaseInterrupt() { interruptHandler.store(nullptr); }

void takeEndingRequests(bool interruptToo) {
    endingTaken.store(true);
    interruptEnds.store(interruptToo);
    registerHandler();
}

void releaseEndingRequests() {
    endingTaken.store(false);
    interruptEnds.store(false);
}

}  // namespace platform::host
