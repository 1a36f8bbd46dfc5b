// A job on the host's print system through libcups, loaded at the first print (most
// runs never print, and linking it cost every start its libraries): the default
// destination, or the one PRINTER or LPDEST names, as lpr finds it. The job's
// document is text/plain in UTF-8.
#pragma once

#include <memory>
#include <string_view>

namespace platform {

struct PrintQueueJob;

struct PrintQueueJobDeleter {
    void operator()(PrintQueueJob* job) const;
};
// An open job; dropping it closes its connection (a job not finished is left to the
// scheduler, which discards a document that was cut off).
using PrintQueueJobHandle = std::unique_ptr<PrintQueueJob, PrintQueueJobDeleter>;

// Creates the job titled `title` (UTF-8) and starts its document; gives 0 or the DOS
// code: 2 when there is no scheduler or no such destination, 5 when it refuses jobs.
int openPrintQueueJob(PrintQueueJobHandle& job, std::string_view title);
// Sends text of the document; false when the scheduler did not take it (or Ctrl-Break
// was requested while it held the program).
bool writePrintQueueJob(PrintQueueJob& job, std::string_view text);
// Ends the document: true when the scheduler accepted the job.
bool finishPrintQueueJob(PrintQueueJob& job);
// Drops the job unprinted.
void cancelPrintQueueJob(PrintQueueJob& job);

}  // namespace platform
