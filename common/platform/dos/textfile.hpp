// DOS text files: a file of the current directory, the printer or standard output.
// Every operation reports its result through ioReport (platform/pc/runtime.hpp), so with
// the I/O check on a failure ends the program with "Runtime error N".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset/shortstring.hpp"
#include "platform/printer/printer.hpp"

namespace platform {

class Utf8Check;

// A line of a text file as it stands in the file: today's editors write UTF-8, DOS ones
// wrote code page 437.
struct TextLine {
    // Its first characters: whole UTF-8 characters when `utf8`, else bytes.
    std::string bytes;
    // The whole line is well-formed UTF-8 and not plain ASCII.
    bool utf8 = false;
    // The line as DOS text to be shown: a UTF-8 line through code page 437 (see
    // hostTextToScreen), any other line as its bytes.
    std::string dosText() const;
};

// A text file: a file of the current directory, the printer "PRN", or an already open
// host descriptor (standard output). Lines read end at CR LF, a lone CR or a lone LF;
// the mark 26 ends the file; lines written end in CR LF.
class TextFile {
public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Binds a name: a file of the current directory (through the DOS view), a host
    // path holding '/', or "PRN" (any case) for the printer.
    void assign(std::string_view name);
    // Binds an open host descriptor, ready for writing at once (rewrite() may still be
    // called; it empties nothing). close() flushes but leaves the descriptor open.
    void assignDescriptor(int fd);
    void reset();  // open for reading
    // Opens for reading only a regular file: a device, a pipe or a directory put in its
    // place gives 5, as a directory does, before anything is read.
    void resetRegularFile();
    // Opens for writing a file that replaces the earlier one of its name: the new text
    // goes to a file beside it that takes the name when the file is closed (or given up
    // at the program's end), unless a write to it failed, so the name never holds a
    // half-written file after a failed write. A symbolic link there is refused with 5.
    // The printer is opened for appending, as a job with the title set below.
    void rewrite();
    // The title of the job that rewrite() opens on the printer (a print queue shows
    // it); DOS text.
    void setPrintTitle(std::string_view title) { printTitle_ = title; }
    // For a file the program can always make again: its rewritten text is not forced
    // to the disk before it takes the name (see hostio::Replacement::durable).
    void setRemakeable(bool remakeable) { durable_ = !remakeable; }
    // What becomes of a rewritten file given up before close() (the program ended
    // early: Ctrl-C, a run-time error): put in place as far as it was written (a
    // listing keeps its whole lines), or, for a file of no use unless whole (the
    // program's settings), dropped, the earlier file left as it was.
    void setKeptUnfinished(bool kept) { keptUnfinished_ = kept; }
    // For a file made from `source` (open): the users who cannot read that one get no
    // access to the file rewritten from it. Set before rewrite().
    void limitReadersTo(const TextFile& source);
    void close();  // flushes; a write that did not go through whole gives 101

    // Reads a line into `line`, at most `capacity` characters; the rest of a longer
    // line is skipped; the line end is consumed.
    template <std::size_t N>
    void readLine(ShortString<N>& line, std::size_t capacity = N) {
        std::string text = readLineText(capacity < N ? capacity : N);
        line.assign(text);
    }
    // The same into a host string of any capacity (text stored in UTF-8, whose
    // characters may take three bytes each).
    void readLine(std::string& line, std::size_t capacity) { line = readLineText(capacity); }
    // A line of a file that people write with their own editors, at most `characters`
    // characters of it (UTF-8 characters when the line is UTF-8, else bytes); the rest
    // of a longer line is skipped.
    TextLine readTextLine(std::size_t characters);
    // A line of a file that the program keeps and people may write by hand as well (its
    // settings), as DOS text of at most `characters` characters: UTF-8 as host text is
    // (the byte-order mark that Windows editors put at the start of a file skipped), or
    // bytes that are not UTF-8, from a DOS editor, taken as code page 437 as they are.
    std::string readStoredLine(std::size_t characters);
    bool eof();

    void write(std::string_view text);
    void write(char c) { write(std::string_view(&c, 1)); }
    // A decimal integer right-aligned in a field (width 0: just the digits).
    void writeInt(long long value, int width = 0);
    void writeLine(std::string_view text = {});
    // DOS text as a line of such a file: in UTF-8, as any host text.
    void writeStoredLine(std::string_view dosText);

private:
    // The line's first `capacity` bytes; every byte of the whole line goes to `check`.
    std::string readLineText(std::size_t capacity, Utf8Check* check = nullptr);
    // Reads the next block of input; false at the end of the data or on a read error
    // (whose DOS code is left in `code`).
    bool fill(int& code);
    // Writes out what is buffered; gives 0 or 101.
    int flush();
    // Buffers TEXT without acting on a pending break; gives the DOS code.
    int put(std::string_view text);
    // Hands bytes to the host file or the printer; gives 0 or 101.
    int send(const char* data, std::size_t size);
    // Gives the file up (closing what it opened, putting a rewritten file in place
    // unless it is dropped unfinished); gives 0 or the DOS code of a failure.
    int release(bool finished);
    void closeQuietly();

    enum class Mode { Closed, Input, Output };
    std::string name_;
    int fd_ = -1;
    bool ownsFd_ = true;
    bool isPrinter_ = false;
    Printer printer_;
    std::string printTitle_;
    std::string replacedName_;  // host name a rewritten file takes when it is complete
    std::string temporaryName_;  // where it is written until then; empty when in place
    bool writeFailed_ = false;
    bool durable_ = true;
    bool keptUnfinished_ = true;
    unsigned permissionLimit_ = 07777;
    Mode mode_ = Mode::Closed;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;  // input: next byte; output: bytes buffered
    std::size_t end_ = 0;  // input: bytes in the buffer
    bool atEnd_ = false;
    bool atStart_ = false;  // input: nothing read since the file was opened
};

}  // namespace platform
