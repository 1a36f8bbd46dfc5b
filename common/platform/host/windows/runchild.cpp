// Child programs on a Windows host: CreateProcessW with the program's path as the
// file to run (no search along PATH, no shell) and one quoted argument, and the wait
// for its end.
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/host/hostprocess.hpp"
#include "platform/host/unfinishedfiles.hpp"
#include "platform/host/windows/commandline.hpp"
#include "platform/host/windows/utf16.hpp"
#include "platform/host/windows/winerrors.hpp"

namespace platform::host {

namespace {

// Asked to end (the console closed, the user logging off), the program gives the
// child this long to end as well before it goes; Windows ends both soon after anyway.
constexpr DWORD EndPatienceMilliseconds = 2000;

std::atomic<HANDLE> runningChild{nullptr};

// While the child runs, Ctrl-C and Ctrl-Break are its own: the console delivers them
// to it as well, and this program takes no notice, as system() does. A request to end
// reaches the child the same way; this program waits for it before going on to end.
BOOL WINAPI whileChildRuns(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    if (const HANDLE child = runningChild.load(); child != nullptr)
        ::WaitForSingleObject(child, EndPatienceMilliseconds);
    removeUnfinishedFiles();
    return FALSE;  // on to the program's own handling, which ends it
}

class ChildControlHandler {
public:
    ChildControlHandler() { ::SetConsoleCtrlHandler(whileChildRuns, TRUE); }
    ~ChildControlHandler() {
        runningChild.store(nullptr);
        ::SetConsoleCtrlHandler(whileChildRuns, FALSE);
    }
    ChildControlHandler(const ChildControlHandler&) = delete;
    ChildControlHandler& operator=(const ChildControlHandler&) = delete;
};

}  // namespace

int runChild(const std::string& program, const std::string* argument, ChildHandover& handover) {
    const std::wstring file = toUtf16(program);
    std::wstring line = toUtf16(commandLineFor(program, argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    int failed = 0;
    handover.handOver();
    // The child's handle outlives the control handler, which may be waiting on it.
    {
        ChildControlHandler control;
        // The file is named apart from the line, so it is taken as given: no search
        // and no ".exe" added.
        if (::CreateProcessW(file.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &child)) {
            ::CloseHandle(child.hThread);
            runningChild.store(child.hProcess);
            handover.started();
            ::WaitForSingleObject(child.hProcess, INFINITE);
        } else {
            failed = lastDosError();
        }
    }
    if (child.hProcess != nullptr) ::CloseHandle(child.hProcess);
    handover.takeBack();
    return failed;
}

std::string pathInCurrentFolder(std::string_view hostName) { return ".\\" + std::string(hostName); }

}  // namespace platform::host
