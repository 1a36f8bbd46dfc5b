#include "platform/printer/printqueue.hpp"

#include "platform/host/doserrors.hpp"

namespace platform {

struct PrintQueueJob {};

void PrintQueueJobDeleter::operator()(PrintQueueJob* job) const { delete job; }

int openPrintQueueJob(PrintQueueJobHandle&, std::string_view) { return FileNotFound; }
bool writePrintQueueJob(PrintQueueJob&, std::string_view) { return false; }
bool finishPrintQueueJob(PrintQueueJob&) { return false; }
void cancelPrintQueueJob(PrintQueueJob&) {}

}  // namespace platform
