// Terminal input turned into PC key codes: the sequences xterm-style terminals send,
// split anywhere across reads, and the lone Esc that only a timeout tells apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/keyboard.hpp"
#include "platform/presentation/terminal/keydecoder.hpp"

using platform::DecodedKey;
using platform::KeyDecoder;
using Kind = DecodedKey::Kind;

namespace {

DecodedKey ext(std::uint8_t scanCode) { return {Kind::Extended, scanCode}; }
DecodedKey key(std::uint8_t code) { return {Kind::Plain, code}; }
const DecodedKey Break{Kind::CtrlBreak, 0};
const DecodedKey Refused{Kind::Refused, 0};

std::string describe(const std::vector<DecodedKey>& keys) {
    std::string text;
    for (const DecodedKey& k : keys) {
        text += k.kind == Kind::Plain ? "key:" : k.kind == Kind::Extended ? "ext:" : k.kind == Kind::CtrlBreak ? "break" : "refused";
        if (k.kind == Kind::Plain || k.kind == Kind::Extended) text += std::to_string(k.code);
        text += ' ';
    }
    return text;
}

struct Case {
    std::string bytes;
    std::vector<DecodedKey> keys;
};

const std::vector<Case> Cases = {
    // Cursor keys, normal and application mode, with modifiers that change nothing.
    {"\x1b[A", {ext(72)}},
    {"\x1b[B", {ext(80)}},
    {"\x1b[C", {ext(77)}},
    {"\x1b[D", {ext(75)}},
    {"\x1bOA\x1bOB\x1bOC\x1bOD", {ext(72), ext(80), ext(77), ext(75)}},
    {"\x1b[1;5A\x1b[1;2B", {ext(72), ext(80)}},
    // Home and End in each of their spellings.
    {"\x1b[H\x1b[F\x1bOH\x1bOF", {ext(71), ext(79), ext(71), ext(79)}},
    {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {ext(71), ext(79), ext(71), ext(79)}},
    // Editing and paging keys.
    {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {ext(73), ext(81), ext(82), ext(83)}},
    {"\x1b[5;5~\x1b[3;2~", {ext(73), ext(83)}},
    // F1..F10.
    {"\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(59), ext(60), ext(61), ext(62)}},
    {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {ext(59), ext(60), ext(61), ext(62), ext(63)}},
    {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {ext(64), ext(65), ext(66), ext(67), ext(68)}},
    {"\x1b[[A\x1b[[E", {ext(59), ext(63)}},  // linux console
    // Alt with letters, either case.
    {"\x1b" "a\x1bZ\x1bs", {ext(30), ext(44), ext(31)}},
    // Plain keys: Backspace in both forms, Enter in both forms, Tab, text.
    {"\x7f\b\r\n\tYn 1", {key(8), key(8), key(13), key(13), key(9), key('Y'), key('n'), key(' '), key('1')}},
    // Ctrl-C is Ctrl-Break; Ctrl-@ cannot be a plain 0, which announces an extended key.
    {"\x03", {Break}},
    {std::string("\0", 1), {ext(3)}},
    {"\x1a\x1c", {key(26), key(28)}},
    // UTF-8 text becomes code page 437 where it has the character; the rest is refused
    // (the PC beeps), never dropped unheard.
    {"\xc3\xa9\xc3\x84\xe2\x94\x82\xe2\x96\x92\xc2\xa0", {key(0x82), key(0x8E), key(0xB3), key(0xB1), key(0xFF)}},
    {"a\xe2\x82\xac" "b", {key('a'), Refused, key('b')}},  // the euro sign: no such glyph
    {"\xc5\x82\xe4\xb8\xad\xf0\x9f\x98\x80", {Refused, Refused, Refused}},  // ł, 中, an emoji
    {"a\xe2\x94" "b", {key('a'), Refused, key('b')}},      // a cut character
    {"\x80\xff" "c", {Refused, Refused, key('c')}},        // no lead byte
    {"\xe2\x94", {Refused}},                               // cut by the end of the input
    // The pictures of control codes are no keys: ← is not Esc, ♪ not Enter, ◘ not
    // Backspace, ☺ not Ctrl-A, ⌂ not DEL; nor are overlong forms of the codes.
    {"\xe2\x86\x90\xe2\x99\xaa\xe2\x97\x98\xe2\x98\xba\xe2\x8c\x82", {Refused, Refused, Refused, Refused, Refused}},
    {"\xe0\x80\x9b\xf0\x80\x80\x8d", {Refused, Refused}},
    // Unknown sequences go whole, never typed as text.
    {"\x1b[?62;4c" "x", {key('x')}},                       // an answer to a query
    {"\x1b[<0;12;5M\x1b[I\x1b[O", {}},                     // mouse report, focus events
    {"\x1b[9~\x1b[99;5A\x1bOX", {}},
    {"\x1b]11;rgb:0000/0000/0000\x07" "y", {key('y')}},    // an operating system command reply
    {"\x1b_Gi=31;OK\x1b\\" "z", {key('z')}},               // a terminal graphics reply
    {"\x1b[" + std::string(200, '1') + "A" "q", {key('q')}},  // far too long
    // Esc as a key: alone, twice, and before a control key.
    {"\x1b", {key(27)}},
    {"\x1b\x1b", {key(27), key(27)}},
    {"\x1b\x1b[A", {key(27), ext(72)}},
    {"\x1b\r", {key(27), key(13)}},
    // A sequence broken by a control byte: the sequence goes, the byte counts.
    {"\x1b[5\r", {key(13)}},
    // Esc O left alone is Alt-O.
    {"\x1bO", {ext(24)}},
};

TEST(KeyDecoder, DecodesTheSequencesTerminalsSend) {
    for (const Case& c : Cases) {
        EXPECT_EQ(describe(platform::decodeKeys(c.bytes)), describe(c.keys)) << "bytes: " << testing::PrintToString(c.bytes);
    }
}

TEST(KeyDecoder, SequencesSplitAcrossReadsAreCompleted) {
    // Every case fed one byte at a time, and cut in two at every place, decodes alike.
    for (const Case& c : Cases) {
        KeyDecoder bytewise;
        std::vector<DecodedKey> keys;
        for (const char b : c.bytes) bytewise.feed(std::string_view(&b, 1), keys);
        bytewise.timeout(keys);
        EXPECT_EQ(describe(keys), describe(c.keys)) << "byte by byte: " << testing::PrintToString(c.bytes);

        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
            KeyDecoder split;
            std::vector<DecodedKey> two;
            split.feed(std::string_view(c.bytes).substr(0, cut), two);
            split.feed(std::string_view(c.bytes).substr(cut), two);
            split.timeout(two);
            EXPECT_EQ(describe(two), describe(c.keys)) << "cut at " << cut << ": " << testing::PrintToString(c.bytes);
        }
    }
}

TEST(KeyDecoder, EscWaitsForTheTimeoutAndOnlyThen) {
    KeyDecoder decoder;
    std::vector<DecodedKey> keys;
    decoder.feed("\x1b", keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(decoder.pending());  // it may still become a sequence
    decoder.feed("[", keys);
    EXPECT_TRUE(decoder.pending());
    decoder.feed("B", keys);
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(describe(keys), describe({ext(80)}));

    keys.clear();
    decoder.feed("\x1b", keys);
    decoder.timeout(keys);
    EXPECT_FALSE(decoder.pending());
    decoder.feed("[B", keys);  // after the timeout these are typed characters
    EXPECT_EQ(describe(keys), describe({key(27), key('['), key('B')}));

    keys.clear();
    decoder.feed("x", keys);
    EXPECT_FALSE(decoder.pending());
    decoder.timeout(keys);  // a timeout with nothing pending adds nothing
    EXPECT_EQ(describe(keys), describe({key('x')}));
}

TEST(KeyDecoder, AltLetterScanCodesFollowTheKeyboardRows) {
    EXPECT_EQ(platform::altLetterScanCode('Q'), 16);
    EXPECT_EQ(platform::altLetterScanCode('a'), 30);
    EXPECT_EQ(platform::altLetterScanCode('M'), 50);
    EXPECT_EQ(platform::altLetterScanCode('1'), 0);
    EXPECT_EQ(describe(platform::decodeKeys("\x1b" "1\x1b-")), "");  // Alt with a non-letter: no scan code given
}

}  // namespace
