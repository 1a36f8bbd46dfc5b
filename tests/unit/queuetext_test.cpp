// The text a print queue gets for the bytes the programs send to the printer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/printer/queuetext.hpp"

namespace {

using namespace std::string_literals;

// The job's bytes, handed over in the pieces given.
std::string queueTextOf(const std::vector<std::string>& pieces) {
    platform::QueueText text;
    std::string out;
    for (const std::string& piece : pieces) text.convert(piece, out);
    return out;
}

TEST(QueueText, PrintsWhatThePcsPrinterPrinted) {
    const struct {
        std::vector<std::string> job;
        std::string text;
    } cases[] = {
        {{"RIVERS.PUD   Two rivers\r\n"}, "RIVERS.PUD   Two rivers\r\n"},
        // Code page 437 letters and line drawing; "Forêt désolée" as a map holds it.
        {{"For\x88t d\x82sol\x82" "e"}, "For\xc3\xaat d\xc3\xa9sol\xc3\xa9" "e"},
        {{"\xb3\xc4\xda\xe1\xff"}, "\xe2\x94\x82\xe2\x94\x80\xe2\x94\x8c\xc3\x9f\xc2\xa0"},
        // The zero bytes that pad a short description: blanks, the columns kept.
        {{"Short\0\0\0|"s}, "Short   |"},
        // Control bytes as the PC's pictures of them, never printer controls.
        {{"a\x01" "b\x1b" "c\x07\x08\x09\x7f"}, "a\xe2\x98\xba" "b\xe2\x86\x90" "c\xe2\x80\xa2\xe2\x97\x98\xe2\x97\x8b\xe2\x8c\x82"},
        // Line ends and form feeds stay; nothing follows the last form feed.
        {{"line\r\n\f\r\n"}, "line\r\n\f"},
        {{"one\r\n\f\r\n", "two\r\n\f\r\n"}, "one\r\n\f\r\ntwo\r\n\f"},
        {{"page\r\n\f", "\r", "\n"}, "page\r\n\f"},
        {{"\f\r\n", "\f\r\n"}, "\f\r\n\f"},
        {{"\f\r\n x"}, "\f\r\n x"},
        {{"\f", "\0"s}, "\f "},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& piece : c.job) shown += "[" + piece + "]";
        EXPECT_EQ(queueTextOf(c.job), c.text) << shown;
    }
}

}  // namespace
