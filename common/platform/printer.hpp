// The printer device PRN on the host: the file QUORLAN_PRN names (appended to), else a
// pipe to lpr, which honours PRINTER itself.
#pragma once

#include <cstddef>

namespace platform {

struct PrinterChannel {
    int fd = -1;
    int child = -1;  // process id of lpr; -1 for a printer file
};

// Opens the printer for writing; gives 0 or the DOS code of the failure (2 when there
// is neither QUORLAN_PRN nor an lpr on PATH).
int openPrinter(PrinterChannel& channel);

// Writes all of `size` bytes; false when they did not all go through. A printer pipe
// whose reader has gone gives false instead of ending the program with SIGPIPE.
bool writePrinter(const PrinterChannel& channel, const char* data, std::size_t size);

// Closes the channel and waits for lpr; gives 0, or 101 when lpr did not take the
// output (it ended with a failure).
int closePrinter(PrinterChannel& channel);

}  // namespace platform
