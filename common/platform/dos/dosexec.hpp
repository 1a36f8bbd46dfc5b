// DOS program execution: a host program started on the program's terminal, waited for
// until it ends.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The command line is cut to this many characters, as DOS holds no more.
inline constexpr std::size_t CommandLineLimit = 126;

// Runs the program `path` with `commandLine` and waits for it to end. The path is a
// host path when it holds '/'; a bare name is a file of the current directory (found
// through the DOS view), never looked for along PATH. No shell is involved: the
// command line reaches the program as its one argument (none when it is blank), and
// when it names a file of the current directory ("RIVERS.TXT", "RIVERS.PUD   ", an
// alias) as that file's host name. The terminal is lent to the program in the user's
// own state and taken back with a full redraw; Ctrl-C and Ctrl-\ belong to the
// program meanwhile. A request to end (SIGTERM, SIGHUP) is passed on to the program,
// and this one ends once it has ended, or after two seconds without killing it. Gives 0 when the program was started and has ended (whatever its
// exit code), else the DOS number: 2 not found, 5 not permitted, 8 not enough memory,
// 11 not an executable format.
int executeProgram(std::string_view path, std::string_view commandLine);

}  // namespace platform
