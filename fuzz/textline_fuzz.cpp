// A text file of any bytes read line by line, as the programs read description and
// configuration files, gives exactly the lines of a simple model: lines end at CR LF,
// a lone CR or a lone LF; the mark 26 ends the file; a line longer than the capacity
// is cut; the first line is read before the end is tested. The first input byte sets
// the capacity, the second how close to the reader's 16 KiB block boundary the data
// starts (a CR at the end of one block and its LF at the start of the next must make
// one line end). Read again as lines of their own encodings (UTF-8 or code page 437),
// they are cut after as many characters of their own kind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_folder.hpp"
#include "platform/charset/cp437.hpp"
#include "platform/charset/shortstring.hpp"
#include "platform/dos/textfile.hpp"
#include "platform/pc/runtime.hpp"

namespace {

constexpr std::size_t ReaderBlock = 16 * 1024;

// A whole line as readTextLine keeps it: its first `capacity` characters, UTF-8
// characters when the line is UTF-8 beyond ASCII, else bytes.
platform::TextLine modelTextLine(const std::string& whole, std::size_t capacity) {
    platform::Utf8Check check;
    for (const char c : whole) check.add(static_cast<std::uint8_t>(c));
    platform::TextLine line{whole, check.valid() && !check.ascii()};
    if (!line.utf8) {
        line.bytes.resize(std::min(capacity, whole.size()));
        return line;
    }
    std::size_t end = 0;
    for (std::size_t count = 0; end < whole.size(); ++end) {
        if ((static_cast<std::uint8_t>(whole[end]) & 0xC0) == 0x80) continue;
        if (count++ == capacity) break;
    }
    line.bytes.resize(end);
    return line;
}

std::vector<std::string> modelLines(const std::string& text, std::size_t capacity) {
    const std::string data = text.substr(0, text.find('\x1a'));
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(line.substr(0, capacity));
            line.clear();
            if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty() || lines.empty()) lines.push_back(line.substr(0, capacity));
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    fuzzing::enterPrivateFolder();
    const std::size_t capacity = 1 + data[0] % 255;
    const std::size_t lead = data[1] & 0x80 ? ReaderBlock - (data[1] & 0x3F) : 0;
    std::string text(lead, 'p');
    text.append(reinterpret_cast<const char*>(data + 2), size - 2);
    fuzzing::writeWholeFile("FUZZ.TXT", text.data(), text.size());

    std::vector<std::string> lines;
    platform::TextFile file;
    file.assign("FUZZ.TXT");
    file.reset();
    do {
        ShortString<255> line;
        file.readLine(line, capacity);
        lines.push_back(line.str());
        if (lines.size() > text.size() + 1) std::abort();  // the reader must come to an end
    } while (!file.eof());
    file.close();
    if (platform::ioResult() != 0) std::abort();
    if (lines != modelLines(text, capacity)) std::abort();

    // The same lines in their own encodings; shown, never a code the screen acts on.
    const std::vector<std::string> wholeLines = modelLines(text, text.size());
    file.reset();
    for (const std::string& whole : wholeLines) {
        const platform::TextLine line = file.readTextLine(capacity);
        const platform::TextLine model = modelTextLine(whole, capacity);
        if (line.bytes != model.bytes || line.utf8 != model.utf8) std::abort();
        if (line.utf8 && line.dosText().find_first_of("\a\b\n\r") != std::string::npos) std::abort();
    }
    if (!file.eof()) std::abort();
    file.close();
    if (platform::ioResult() != 0) std::abort();
    return 0;
}
