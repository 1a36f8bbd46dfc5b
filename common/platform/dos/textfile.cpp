// Text files: buffered line input and output over host files, the printer and open
// descriptors.
#include "platform/dos/textfile.hpp"

#include <algorithm>
#include <cstring>

#include "platform/charset/cp437.hpp"
#include "platform/dos/dosdir.hpp"
#include "platform/dos/dosnames.hpp"
#include "platform/host/hostfiles.hpp"
#include "platform/host/hostwrite.hpp"
#include "platform/pc/keyboard.hpp"
#include "platform/pc/runtime.hpp"
#include "platform/pc/textfield.hpp"
#include "platform/printer/printer.hpp"

namespace platform {

namespace {

constexpr std::size_t BufferSize = 16 * 1024;
constexpr char EndOfFileMark = 26;
constexpr std::size_t MaxUtf8Bytes = 4;  // of one character
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
bool isLineStop(char c) { return c == '\n' || c == '\r' || c == EndOfFileMark; }
bool isUtf8Continuation(char byte) { return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80; }
bool isPrinterName(std::string_view name) { return dosnames::canonicalDosName(name) == "PRN"; }

}  // namespace

TextFile::~TextFile() { closeQuietly(); }

void TextFile::assign(std::string_view name) {
    closeQuietly();
    name_ = name;
    isPrinter_ = isPrinterName(name);
    fd_ = -1;
    ownsFd_ = true;
    ioReport(0);
}

void TextFile::assignDescriptor(int fd) {
    closeQuietly();
    name_.clear();
    isPrinter_ = false;
    fd_ = fd;
    ownsFd_ = false;
    mode_ = Mode::Output;
    buffer_.resize(BufferSize);
    pos_ = 0;
    ioReport(0);
}

void TextFile::reset() {
    closeQuietly();
    if (ownsFd_) {
        if (isPrinter_) return ioReport(AccessDenied);
        const auto entry = findEntry(name_);
        if (!entry) return ioReport(FileNotFound);
        if (entry->kind == HostEntry::Kind::Directory) return ioReport(AccessDenied);
        const int fd = entry->kind == HostEntry::Kind::File ? host::openListedFile(entry->hostName)
                                                            : host::openExisting(entry->hostName);
        if (fd < 0) return ioReport(-fd);
        fd_ = fd;
    } else if (fd_ < 0) {
        return ioReport(ErrorFileNotOpen);
    }
    mode_ = Mode::Input;
    buffer_.resize(BufferSize);
    pos_ = 0;
    end_ = 0;
    atEnd_ = false;
    atStart_ = true;
    ioReport(0);
}

void TextFile::resetRegularFile() {
    reset();
    if (mode_ != Mode::Input) return;
    host::Status status;
    if (host::statusOfOpen(fd_, status) && status.kind == host::Kind::File) return;
    closeQuietly();
    ioReport(AccessDenied);
}

void TextFile::limitReadersTo(const TextFile& source) {
    permissionLimit_ = host::readersLimitOf(source.fd_);
}

void TextFile::rewrite() {
    closeQuietly();
    if (ownsFd_) {
        if (isPrinter_) {
            if (const int code = printer_.open(printTitle_); code != 0) return ioReport(code);
        } else {
            host::Replacement replacement;
            const int code = host::beginReplacement(hostNameForNew(name_), replacement, permissionLimit_);
            if (code != 0) return ioReport(code);
            if (!replacement.temporary.empty()) noteFileCreated(replacement.temporary);
            fd_ = replacement.fd;
            replacedName_ = std::move(replacement.target);
            temporaryName_ = std::move(replacement.temporary);
        }
    } else if (fd_ < 0) {
        return ioReport(ErrorFileNotOpen);
    }
    mode_ = Mode::Output;
    writeFailed_ = false;
    buffer_.resize(BufferSize);
    pos_ = 0;
    ioReport(0);
}

void TextFile::close() {
    if (mode_ == Mode::Closed) return ioReport(ErrorFileNotOpen);
    const int flushed = mode_ == Mode::Output ? flush() : 0;
    const int released = release(true);
    ioReport(flushed != 0 ? flushed : released);
}

void TextFile::closeQuietly() {
    if (mode_ == Mode::Closed) return;
    if (isPrinter_) {
        // Given up midway (the program is ending): nothing more waits on a printer
        // that holds the program, and a queue's unfinished job goes unprinted.
        printer_.abandon(buffer_.data(), pos_);
        mode_ = Mode::Closed;
        pos_ = 0;
        return;
    }
    if (mode_ == Mode::Output && keptUnfinished_) flush();
    release(false);
}

int TextFile::release(bool finished) {
    int code = 0;
    if (isPrinter_) {
        if (printer_.isOpen()) code = printer_.close();
    } else if (ownsFd_ && fd_ >= 0) {
        if (!replacedName_.empty()) {
            host::Replacement replacement{fd_, replacedName_, temporaryName_, durable_};
            const bool temporary = !temporaryName_.empty();
            const bool dropped = writeFailed_ || (!finished && !keptUnfinished_);
            if (dropped) {
                host::abandonReplacement(replacement);
            } else {
                code = host::commitReplacement(replacement);
            }
            // Put in place, or given up and gone.
            if (temporary && code == 0 && !dropped) {
                noteFileRenamed(temporaryName_, replacedName_);
            } else if (temporary) {
                noteFileRemoved(temporaryName_);
            }
        } else if (host::closeFile(fd_) != 0 && mode_ == Mode::Output) {
            // A file system may report a failed write only here.
            code = ErrorDiskWrite;
        }
        fd_ = -1;
        replacedName_.clear();
        temporaryName_.clear();
    }
    mode_ = Mode::Closed;
    pos_ = 0;
    end_ = 0;
    return code;
}

bool TextFile::fill(int& code) {
    if (atEnd_) return false;
    for (;;) {
        // Each block, and each wait a signal cut short: a line without an end (a huge
        // file, a device) is skipped block by block, and Ctrl-C ends it there.
        checkBreak();
        const std::int64_t n = host::readSome(fd_, buffer_.data(), buffer_.size());
        if (n == host::Interrupted) continue;
        if (n <= 0) {
            if (n < 0) code = static_cast<int>(-n);
            atEnd_ = true;
            return false;
        }
        pos_ = 0;
        end_ = static_cast<std::size_t>(n);
        return true;
    }
}

std::string TextFile::readLineText(std::size_t capacity, Utf8Check* check) {
    std::string line;
    if (mode_ != Mode::Input) {
        ioReport(mode_ == Mode::Closed ? ErrorFileNotOpen : ErrorNotOpenForInput);
        return line;
    }
    int code = 0;
    for (;;) {
        if (pos_ == end_ && !fill(code)) break;
        // The line's bytes in this block, up to its end or the block's, taken at once:
        // a line of gigabytes is skipped at the speed of the reads.
        const char* from = buffer_.data() + pos_;
        const char* stop = std::find_if(from, static_cast<const char*>(buffer_.data() + end_), isLineStop);
        const auto run = static_cast<std::size_t>(stop - from);
        if (line.size() < capacity) line.append(from, std::min(run, capacity - line.size()));
        if (check != nullptr) check->add(std::string_view(from, run));
        pos_ += run;
        if (pos_ == end_) continue;
        const char c = buffer_[pos_];
        if (c == EndOfFileMark) break;  // stays, so eof() holds from here on
        ++pos_;
        if (c == '\r' && (pos_ < end_ || fill(code)) && buffer_[pos_] == '\n') ++pos_;
        break;
    }
    atStart_ = false;
    ioReport(code);
    return line;
}

TextLine TextFile::readTextLine(std::size_t characters) {
    Utf8Check check;
    // Enough bytes for as many UTF-8 characters, whatever the line turns out to be.
    TextLine line{readLineText(MaxUtf8Bytes * characters, &check), false};
    line.utf8 = check.valid() && !check.ascii();
    std::size_t kept = 0;
    if (line.utf8) {
        // Each character begins with a byte that continues none.
        std::size_t count = 0;
        while (kept < line.bytes.size() && (count < characters || isUtf8Continuation(line.bytes[kept]))) {
            if (!isUtf8Continuation(line.bytes[kept])) ++count;
            ++kept;
        }
    } else {
        kept = std::min(characters, line.bytes.size());
    }
    line.bytes.resize(kept);
    return line;
}

std::string TextFile::readStoredLine(std::size_t characters) {
    const bool firstLine = atStart_;
    // Read whole before it is made DOS text: in UTF-8 a character may take three bytes.
    std::string line = readLineText(3 * characters);
    if (firstLine && line.starts_with(Utf8ByteOrderMark)) line.erase(0, Utf8ByteOrderMark.size());
    std::string text = storedTextToDos(line);
    if (text.size() > characters) text.resize(characters);
    return text;
}

std::string TextLine::dosText() const { return utf8 ? hostTextToScreen(bytes) : bytes; }

bool TextFile::eof() {
    if (mode_ != Mode::Input) {
        ioReport(mode_ == Mode::Closed ? ErrorFileNotOpen : ErrorNotOpenForInput);
        return true;
    }
    int code = 0;
    const bool noMore = pos_ == end_ && !fill(code);
    ioReport(code);
    return noMore || buffer_[pos_] == EndOfFileMark;
}

int TextFile::send(const char* data, std::size_t size) {
    // A pipe that holds the write (its reader takes nothing) gives way to Ctrl-Break,
    // which the caller's check then turns into the program's end.
    const bool written = isPrinter_ ? printer_.write(data, size) : writeAll(fd_, data, size, breakRequested);
    if (!written) writeFailed_ = true;
    return written ? 0 : ErrorDiskWrite;
}

int TextFile::flush() {
    if (pos_ == 0) return 0;
    const int code = send(buffer_.data(), pos_);
    pos_ = 0;
    return code;
}

int TextFile::put(std::string_view text) {
    if (mode_ != Mode::Output) return mode_ == Mode::Closed ? ErrorFileNotOpen : ErrorNotOpenForOutput;
    if (text.size() > buffer_.size() - pos_) {
        if (const int code = flush(); code != 0) return code;
    }
    if (text.size() >= buffer_.size()) return send(text.data(), text.size());
    if (!text.empty()) std::memcpy(buffer_.data() + pos_, text.data(), text.size());
    pos_ += text.size();
    return 0;
}

void TextFile::write(std::string_view text) { ioReport(put(text)); }

void TextFile::writeInt(long long value, int width) { write(rightAligned(value, width)); }

// A line and its end go out as one write: a Ctrl-C is acted on after the line end,
// never between, so an interrupted file holds whole lines only.
void TextFile::writeLine(std::string_view text) {
    int code = put(text);
    if (code == 0) code = put(std::string_view("\r\n"));
    ioReport(code);
}

void TextFile::writeStoredLine(std::string_view dosText) { writeLine(dosToHost(dosText)); }

}  // namespace platform
