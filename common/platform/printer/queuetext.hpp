// The text a print queue gets for the bytes a program sends to PRN: what the PC's
// printer printed from them, as UTF-8. A queue takes its job as text/plain, which a
// zero byte or a printer control would turn into a binary or mangled job.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class QueueText {
public:
    // Appends the text for the next bytes of a job to `out`: code page 437 characters
    // as UTF-8, zero bytes (the padding of fixed fields) as blanks, control bytes other
    // than CR, LF and form feed as the pictures the PC shows for them. Line ends that
    // follow a form feed are held back until more text comes, so that the job's last
    // form feed ends it (they would only feed an empty sheet).
    void convert(std::string_view bytes, std::string& out);

private:
    bool afterFormFeed_ = false;
    std::string heldLineEnds_;
};

}  // namespace platform
