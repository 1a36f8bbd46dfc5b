// How the terminal can show mode 13h: pixels through the kitty graphics protocol or
// sixel, or Unicode block symbols. QUORLAN_GRAPHICS forces one; under tmux (which
// drops sixel and takes the kitty query for a window title) symbols are used without
// asking; otherwise the terminal is asked once and its answers are read here.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

enum class GraphicsProtocol { Symbols, Sixel, Kitty };

// Whether a kitty terminal edits the frame of an image it shows (the protocol's
// animation part, a=f). Kitty does; several others that show kitty pictures do not, and
// there only whole pictures change what is shown.
enum class KittyFrameEdits : bool { Unsupported, Supported };

// The longest side in pixels of a plausible screen. A terminal that reports more (a
// pseudo-terminal's 65535, a reply in the tens of thousands) says nothing usable: the
// size counts as unknown, as one never reported.
inline constexpr int MaxScreenPixels = 8192;
constexpr bool plausibleScreenPixels(long width, long height) {
    return width > 0 && height > 0 && width <= MaxScreenPixels && height <= MaxScreenPixels;
}

// QUORLAN_GRAPHICS's value ("kitty", "sixel", "symbols"); nothing for anything else.
std::optional<GraphicsProtocol> graphicsProtocolNamed(const char* name);

// The choice made without asking the terminal, from QUORLAN_GRAPHICS and TMUX (either
// may be null); nothing when the terminal must be asked.
std::optional<GraphicsProtocol> graphicsProtocolWithoutQuery(const char* forced, const char* tmux);

// One round of questions and the answers to them, which the key decoder hands over as
// they arrive. The primary device attributes come last, since every terminal answers
// them and answers in order: once they are in, everything that will come has come.
class GraphicsProbe {
public:
    // A 1 x 1 kitty image query (deflated, as the pictures are sent, so that only a
    // terminal that can inflate them says OK); a 1 x 1 image stored silently, an edit of
    // its frame by a 1 x 1 palette PNG (as a changed picture is sent) that is answered,
    // and the image freed silently; the text area's size in pixels, the number of sixel
    // colour registers, then the primary device attributes.
    static constexpr std::string_view Query =
        "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24,o=z;eJxjYGAAAAADAAE=\x1b\\"
        "\x1b_Gi=32,s=1,v=1,a=t,t=d,f=24,o=z,q=2;eJxjYGAAAAADAAE=\x1b\\"
        "\x1b_Ga=f,r=1,X=1,f=100,i=32,x=0,y=0;"
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAMAAAAoyzS7AAAAA1BMVEUAAACnej3aAAAACklEQVR4nGNg"
        "AAAAAgABSK+kcQAAAABJRU5ErkJggg=="
        "\x1b\\"
        "\x1b_Ga=d,d=I,i=32,q=2\x1b\\"
        "\x1b[14t"
        "\x1b[?1;1;0S"
        "\x1b[c";
    // At most this long for the answers (milliseconds).
    static constexpr int PatienceMilliseconds = 200;
    // An answer that has begun within the patience is awaited this much longer (a slow
    // link may deliver it in pieces far more than the Esc delay apart): its bytes must
    // never be taken for keys.
    static constexpr int ReplyRestMilliseconds = 1000;

    // The kitty image ids of the query and of the frame edit.
    static constexpr long QueryImageId = 31;
    static constexpr long FrameEditImageId = 32;

    // One reply as the decoder gives it: the bytes after Esc ("[?62;4c", "_Gi=31;OK").
    void reply(std::string_view sequence);
    bool complete() const { return complete_; }
    // Whether the terminal has answered anything yet: one that answers will answer all.
    bool answering() const { return answering_; }

    // What was learnt (partial answers count: silence means symbols).
    GraphicsProtocol protocol() const;
    int pixelWidth() const { return pixelWidth_; }    // 0 unknown (also when implausible)
    int pixelHeight() const { return pixelHeight_; }
    int colourRegisters() const { return colourRegisters_; }  // 0 unknown
    // Supported only where the kitty query and the frame edit were both answered OK.
    KittyFrameEdits kittyFrameEdits() const;

private:
    bool complete_ = false;
    bool answering_ = false;
    bool kitty_ = false;
    bool frameEdits_ = false;
    bool sixel_ = false;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    int colourRegisters_ = 0;
};

}  // namespace platform
