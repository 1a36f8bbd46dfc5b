// The print queue on Windows: a job on the default printer through the spooler. Its
// document is text (the spooler's TEXT datatype, which the printer's driver lays out
// in its own font), in the printer's ANSI code page.
#include <windows.h>

#include <winspool.h>

#include <string>
#include <vector>

#include "platform/host/doserrors.hpp"
#include "platform/printer/printqueue.hpp"

namespace platform {

namespace {

std::wstring wide(std::string_view utf8, UINT codePage = CP_UTF8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    std::wstring out(static_cast<std::size_t>(::MultiByteToWideChar(codePage, 0, utf8.data(), size, nullptr, 0)), L'\0');
    ::MultiByteToWideChar(codePage, 0, utf8.data(), size, out.data(), static_cast<int>(out.size()));
    return out;
}

// The text's characters that the ANSI code page lacks become '?'.
std::string ansi(std::string_view utf8) {
    const std::wstring text = wide(utf8);
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    std::string out(static_cast<std::size_t>(::WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, "?", nullptr)),
                    '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), size, out.data(), static_cast<int>(out.size()), "?", nullptr);
    return out;
}

std::wstring defaultPrinter() {
    DWORD size = 0;
    ::GetDefaultPrinterW(nullptr, &size);
    if (size == 0) return {};
    std::vector<wchar_t> name(size);
    if (!::GetDefaultPrinterW(name.data(), &size)) return {};
    return name.data();
}

}  // namespace

struct PrintQueueJob {
    HANDLE printer = nullptr;
    DWORD id = 0;
    bool documentStarted = false;
    bool pageStarted = false;
};

void PrintQueueJobDeleter::operator()(PrintQueueJob* job) const {
    if (job->printer != nullptr) ::ClosePrinter(job->printer);
    delete job;
}

int openPrintQueueJob(PrintQueueJobHandle& job, std::string_view title) {
    job.reset();
    // No default printer (none installed, as under Wine): nowhere to print.
    std::wstring name = defaultPrinter();
    if (name.empty()) return FileNotFound;
    PrintQueueJobHandle opened(new PrintQueueJob);
    if (!::OpenPrinterW(name.data(), &opened->printer, nullptr)) {
        opened->printer = nullptr;
        return FileNotFound;
    }
    std::wstring documentName = wide(title);
    wchar_t datatype[] = L"TEXT";
    DOC_INFO_1W document{documentName.data(), nullptr, datatype};
    opened->id = ::StartDocPrinterW(opened->printer, 1, reinterpret_cast<LPBYTE>(&document));
    if (opened->id == 0) return AccessDenied;
    opened->documentStarted = true;
    if (!::StartPagePrinter(opened->printer)) {
        cancelPrintQueueJob(*opened);
        return AccessDenied;
    }
    opened->pageStarted = true;
    job = std::move(opened);
    return 0;
}

bool writePrintQueueJob(PrintQueueJob& job, std::string_view text) {
    const std::string bytes = ansi(text);
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!::WritePrinter(job.printer, const_cast<char*>(bytes.data() + done), static_cast<DWORD>(bytes.size() - done),
                            &written) ||
            written == 0)
            return false;
        done += written;
    }
    return true;
}

bool finishPrintQueueJob(PrintQueueJob& job) {
    bool finished = true;
    if (job.pageStarted) finished = ::EndPagePrinter(job.printer) != 0;
    job.pageStarted = false;
    if (job.documentStarted) finished = ::EndDocPrinter(job.printer) != 0 && finished;
    job.documentStarted = false;
    return finished;
}

void cancelPrintQueueJob(PrintQueueJob& job) {
    if (job.documentStarted) ::SetJobW(job.printer, job.id, 0, nullptr, JOB_CONTROL_DELETE);
    job.pageStarted = false;
    job.documentStarted = false;
    if (job.printer != nullptr) ::ClosePrinter(job.printer);
    job.printer = nullptr;
}

}  // namespace platform
