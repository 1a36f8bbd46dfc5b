// The one text output that receives the whole listing: the screen at the cursor, or a
// text file whose lines end in CR LF (BRINDEX.TXT, or standard output when that is not
// a terminal). The listing code writes through it without asking which one it is.
#pragma once

#include <string_view>

#include "platform/dos/textfile.hpp"

class Destination {
public:
    void openScreen();
    // Creates the file, or empties it if it exists.
    void openFile(std::string_view name);
    // Standard output as a text file: the same bytes the file would receive.
    void openStandardOutput();
    void close();

    bool isScreen() const { return screen_; }

    void write(std::string_view text);
    void writeInt(long long value);
    void writeLine(std::string_view text = "");

private:
    bool screen_ = true;
    platform::TextFile file_;
};
