// The printer device PRN on the host. With QUORLAN_PRN set, that file or device
// (appended to) gets the program's bytes as they are, as a printer port would; else a
// job on the host's print system (see printqueue.hpp) gets them as the text the PC's
// printer printed from them (see queuetext.hpp).
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/printer/printqueue.hpp"
#include "platform/printer/queuetext.hpp"

namespace platform {

class Printer {
public:
    Printer();
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Opens the printer for a job titled `title` (DOS text; a print queue shows it);
    // gives 0 or the DOS code of the failure. A queue that cannot be reached, is not
    // there or refuses jobs fails the opening.
    int open(std::string_view title);
    bool isOpen() const;
    // Hands over all of `size` bytes; false when they did not all go through (a printer
    // that has gone, or Ctrl-Break while it held the program: breakRequested() tells).
    // The screen is shown before a write that may wait (platform/presentation/services.hpp).
    bool write(const char* data, std::size_t size);
    // Ends the job: 0, or 101 when the printer did not take it whole.
    int close();
    // Gives the printer up midway (the program is ending): bytes go to a printer file
    // or device only as far as it takes them at once; a queue's job is cancelled.
    void abandon(const char* data, std::size_t size);

private:
    int fd_ = -1;
    PrintQueueJobHandle job_;
    QueueText text_;
};

}  // namespace platform
