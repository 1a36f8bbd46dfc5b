// Names and paths crossing between the host (UTF-8) and the DOS side (code page 437).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/charset/cp437.hpp"

namespace {

TEST(HostText, CrossesBetweenUtf8AndCodePage437) {
    const struct {
        std::string host;
        std::optional<std::string> dos;  // nothing: no DOS form
        std::string shown;               // what hostToDos gives for showing it
    } cases[] = {
        {"/home/ann/maps", "/home/ann/maps", "/home/ann/maps"},
        {"Cartes \xc3\xa9t\xc3\xa9", "Cartes \x82t\x82", "Cartes \x82t\x82"},
        {"/home/jos\xc3\xa9/bin/vi", "/home/jos\x82/bin/vi", "/home/jos\x82/bin/vi"},
        {"\xc3\x84\xc3\x96\xc3\x9c\xc3\x9f\xc2\xa0\xe2\x96\x91", "\x8E\x99\x9A\xE1\xFF\xB0", "\x8E\x99\x9A\xE1\xFF\xB0"},
        // Characters the code page lacks, and bytes that are no UTF-8 (Latin-1 names).
        {"\xc5\x82\xe4\xb8\xad", std::nullopt, "??"},
        {"\xe9t\xe9", std::nullopt, "?t?"},
        {"a\xe2\x94", std::nullopt, "a??"},
        {"\xc0\xaf", std::nullopt, "??"},  // an overlong '/'
        // The pictures of control codes are no text: never the codes themselves.
        {"\xe2\x86\x90\xe2\x99\xaa\xe2\x97\x98\xe2\x8c\x82", std::nullopt, "????"},
        // Control bytes in host names are the same bytes on the DOS side.
        {std::string("a\x01\x1b" "b", 4), std::string("a\x01\x1b" "b", 4), std::string("a\x01\x1b" "b", 4)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::hostToDosExact(c.host), c.dos) << c.host;
        EXPECT_EQ(platform::hostToDos(c.host), c.shown) << c.host;
        if (c.dos) {
            EXPECT_EQ(platform::dosToHost(*c.dos), c.host) << c.host;
        }
    }
}

TEST(HostText, EveryDosByteComesBackFromTheHost) {
    for (int code = 0; code < 256; ++code) {
        const std::string dos(1, static_cast<char>(code));
        EXPECT_EQ(platform::hostToDosExact(platform::dosToHost(dos)), dos) << code;
    }
}

TEST(HostText, StoredTextIsUtf8WhenItIsValidElseCodePage437) {
    EXPECT_EQ(platform::storedTextToDos("/home/jos\xc3\xa9/bin/vi"), "/home/jos\x82/bin/vi");
    EXPECT_EQ(platform::storedTextToDos("C:\\JOS\x82\\VI.EXE"), "C:\\JOS\x82\\VI.EXE");  // from a DOS editor
    EXPECT_EQ(platform::storedTextToDos("/usr/bin/nano"), "/usr/bin/nano");
    EXPECT_EQ(platform::storedTextToDos("/opt/\xe4\xb8\xad/vi"), "/opt/?/vi");
}

}  // namespace
