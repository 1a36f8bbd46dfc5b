// Choosing how mode 13h is shown: forced by QUORLAN_GRAPHICS, symbols under tmux, and
// otherwise what the terminal answers to one round of questions. The answers reach the
// probe through the key decoder, mixed with keys typed meanwhile, which stay keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/presentation/terminal/graphicsprobe.hpp"
#include "platform/presentation/terminal/keydecoder.hpp"
#include "support/picture_decoders.hpp"

using platform::GraphicsProbe;
using platform::GraphicsProtocol;

namespace {

TEST(GraphicsChoice, ForcedOrTmuxNeedsNoQuestion) {
    struct Case {
        const char* forced;
        const char* tmux;
        std::optional<GraphicsProtocol> choice;
    } cases[] = {
        {"kitty", nullptr, GraphicsProtocol::Kitty},
        {"sixel", "/tmp/tmux-0/default,1,0", GraphicsProtocol::Sixel},  // forcing wins even under tmux
        {"symbols", nullptr, GraphicsProtocol::Symbols},
        {nullptr, "/tmp/tmux-0/default,1,0", GraphicsProtocol::Symbols},
        {"", "", std::nullopt},
        {"Sixel", nullptr, std::nullopt},  // not a name: the terminal is asked
        {nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::graphicsProtocolWithoutQuery(c.forced, c.tmux), c.choice)
            << (c.forced ? c.forced : "(unset)") << " / " << (c.tmux ? c.tmux : "(unset)");
}

// The probe fed what a terminal answers, through the decoder as it arrives.
struct Answered {
    GraphicsProbe probe;
    std::vector<platform::DecodedKey> keys;
};

Answered answer(std::string_view bytes) {
    Answered a;
    platform::KeyDecoder decoder;
    decoder.feed(bytes, a.keys);
    for (const std::string& reply : decoder.takeReplies()) a.probe.reply(reply);
    return a;
}

TEST(GraphicsProbe, TerminalAnswers) {
    struct Case {
        std::string what, bytes;
        GraphicsProtocol protocol;
        bool complete;
    } cases[] = {
        {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", GraphicsProtocol::Kitty, true},
        {"xterm as VT340", "\x1b[4;600;960t\x1b[?1;0;256S\x1b[?63;1;2;3;4;6;8;9;15;16;22;29c", GraphicsProtocol::Sixel,
         true},
        {"no sixel (62 is the class, not a feature)", "\x1b[?62;1;6;22c", GraphicsProtocol::Symbols, true},
        {"kitty protocol refused", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c", GraphicsProtocol::Symbols, true},
        {"another image's answer", "\x1b_Gi=7;OK\x1b\\\x1b[?62c", GraphicsProtocol::Symbols, true},
        {"an id that only begins as the query's", "\x1b_Gi=310;OK\x1b\\\x1b[?62c", GraphicsProtocol::Symbols, true},
        {"silence", "", GraphicsProtocol::Symbols, false},
        {"cut before the attributes", "\x1b_Gi=31;OK\x1b\\", GraphicsProtocol::Kitty, false},
    };
    for (const Case& c : cases) {
        const Answered a = answer(c.bytes);
        EXPECT_EQ(a.probe.protocol(), c.protocol) << c.what;
        EXPECT_EQ(a.probe.complete(), c.complete) << c.what;
        EXPECT_TRUE(a.keys.empty()) << c.what << ": an answer became a key";
    }
}

// Frame edits only where the terminal said it made the probe's edit: kitty answers it
// with the frame's number; a terminal without the animation part answers an error or
// nothing.
TEST(GraphicsProbe, FrameEditsOnlyWhereTheEditWasAnsweredOk) {
    using platform::KittyFrameEdits;
    const std::string kitty = "\x1b_Gi=31;OK\x1b\\";
    const std::string attributes = "\x1b[?62;22c";
    struct Case {
        std::string what, answer;
        KittyFrameEdits edits;
    } cases[] = {
        {"kitty", kitty + "\x1b_Gi=32,r=1;OK\x1b\\", KittyFrameEdits::Supported},
        {"OK without the frame's number", kitty + "\x1b_Gi=32;OK\x1b\\", KittyFrameEdits::Supported},
        {"an error", kitty + "\x1b_Gi=32;EINVAL:unknown action\x1b\\", KittyFrameEdits::Unsupported},
        {"the image unknown", kitty + "\x1b_Gi=32,r=1;ENOENT:no such image\x1b\\", KittyFrameEdits::Unsupported},
        {"no reply", kitty, KittyFrameEdits::Unsupported},
        {"another image's OK", kitty + "\x1b_Gi=320,r=1;OK\x1b\\", KittyFrameEdits::Unsupported},
        {"the edit's OK but no kitty", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b_Gi=32;OK\x1b\\",
         KittyFrameEdits::Unsupported},
    };
    for (const Case& c : cases) {
        const Answered a = answer(c.answer + attributes);
        EXPECT_EQ(a.probe.kittyFrameEdits(), c.edits) << c.what;
        EXPECT_TRUE(a.probe.complete()) << c.what;
        EXPECT_TRUE(a.keys.empty()) << c.what << ": an answer became a key";
    }
}

// The frame edit asked about is one a terminal can make: of the image stored just before
// it, by a PNG it can read; the stored image is freed after it, and only the edit is
// answered.
TEST(GraphicsProbe, TheFrameEditAskedAboutEditsTheImageStoredForIt) {
    const auto commands = pictures::readKitty(GraphicsProbe::Query);
    ASSERT_EQ(commands.size(), 4u);
    const std::string id = std::to_string(GraphicsProbe::FrameEditImageId);
    const pictures::KittyCommand &stored = commands[1], &edit = commands[2], &freed = commands[3];
    EXPECT_EQ(stored.keys.at("a"), "t");
    EXPECT_EQ(stored.keys.at("i"), id);
    EXPECT_EQ(stored.keys.at("q"), "2");
    EXPECT_EQ(edit.keys.at("a"), "f");
    EXPECT_EQ(edit.keys.at("i"), id);
    EXPECT_FALSE(edit.keys.contains("q")) << "the edit must be answered";
    EXPECT_EQ(edit.keys.at("f"), "100");
    const pictures::Png png = pictures::readPng(pictures::base64Decode(edit.payload));
    EXPECT_TRUE(png.faults.empty()) << png.faults.front();
    EXPECT_EQ(std::make_pair(png.width, png.height), std::make_pair(1u, 1u));
    EXPECT_EQ(freed.keys.at("a"), "d");
    EXPECT_EQ(freed.keys.at("i"), id);
    EXPECT_EQ(freed.keys.at("q"), "2");
}

TEST(GraphicsProbe, SizeAndRegistersFromTheAnswers) {
    const Answered a = answer("\x1b[4;600;960t\x1b[?1;0;16S\x1b[?63;4c");
    EXPECT_EQ(a.probe.pixelWidth(), 960);
    EXPECT_EQ(a.probe.pixelHeight(), 600);
    EXPECT_EQ(a.probe.colourRegisters(), 16);
    const Answered failed = answer("\x1b[?1;3;0S\x1b[?63;4c");  // status 3: no such item
    EXPECT_EQ(failed.probe.colourRegisters(), 0);
}

// A size no plausible screen has counts as none, as if the terminal had not said.
TEST(GraphicsProbe, ImplausiblePixelSizesAreUnknown) {
    const struct {
        const char* answer;
        int width, height;
    } cases[] = {
        {"\x1b[4;8192;8192t", 8192, 8192},       // the largest plausible
        {"\x1b[4;60000;60000t", 0, 0},
        {"\x1b[4;600;8193t", 0, 0},
        {"\x1b[4;0;960t", 0, 0},                 // one side unknown: both are
        {"\x1b[4;-600;960t", 0, 0},
        {"\x1b[4;600;99999999999t", 0, 0},       // beyond any integer
    };
    for (const auto& c : cases) {
        const Answered a = answer(std::string(c.answer) + "\x1b[?63;4c");
        EXPECT_EQ(a.probe.pixelWidth(), c.width) << c.answer + 1;
        EXPECT_EQ(a.probe.pixelHeight(), c.height) << c.answer + 1;
        EXPECT_TRUE(a.keys.empty()) << c.answer + 1;
    }
}

TEST(GraphicsProbe, KeysTypedAmongTheAnswersStayKeys) {
    // Down, the kitty answer, "x", then the attributes split across two reads.
    platform::KeyDecoder decoder;
    std::vector<platform::DecodedKey> keys;
    GraphicsProbe probe;
    for (std::string_view piece : {"\x1b[B\x1b_Gi=31;O", "K\x1b\\x\x1b[?6", "2;4c\r"}) {
        decoder.feed(piece, keys);
        for (const std::string& reply : decoder.takeReplies()) probe.reply(reply);
    }
    const std::vector<platform::DecodedKey> typed = {
        {platform::DecodedKey::Kind::Extended, 80}, {platform::DecodedKey::Kind::Plain, 'x'},
        {platform::DecodedKey::Kind::Plain, 13}};
    EXPECT_EQ(keys, typed);
    EXPECT_TRUE(probe.complete());
    EXPECT_EQ(probe.protocol(), GraphicsProtocol::Kitty);
}

TEST(GraphicsProbe, RepliesNobodyTakesAreBounded) {
    platform::KeyDecoder decoder;
    std::vector<platform::DecodedKey> keys;
    for (int i = 0; i < 1000; ++i) decoder.feed("\x1b[?62c", keys);
    EXPECT_LE(decoder.takeReplies().size(), 16u);
    EXPECT_TRUE(decoder.takeReplies().empty());
}

}  // namespace
