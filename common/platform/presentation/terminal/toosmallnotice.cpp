#include "platform/presentation/terminal/toosmallnotice.hpp"

namespace platform {

namespace {

// A space that never breaks a line: it keeps a size ("80 x 25;") on one line.
constexpr char Unbreakable = '\x01';

std::string sizeText(int width, int height) {
    return std::to_string(width) + Unbreakable + 'x' + Unbreakable + std::to_string(height);
}

// The words of `text` in lines of at most `limit` characters; false in `whole` when a
// word had to be cut or broken at an unbreakable space to fit.
std::vector<std::string> wrapWords(const std::string& text, std::size_t limit, bool& whole) {
    std::vector<std::string> words;
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        words.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    whole = true;
    std::vector<std::string> lines;
    std::string line;
    auto place = [&](std::string word) {
        while (word.size() > limit) {  // a word wider than the terminal is cut
            whole = false;
            if (!line.empty()) lines.push_back(line), line.clear();
            lines.push_back(word.substr(0, limit));
            word.erase(0, limit);
        }
        if (line.empty()) line = word;
        else if (line.size() + 1 + word.size() <= limit) line += ' ' + word;
        else lines.push_back(line), line = word;
    };
    for (const std::string& word : words) {
        if (word.size() <= limit || word.find(Unbreakable) == std::string::npos) {
            place(word);
            continue;
        }
        whole = false;  // a size too wide for one line: its parts go as words
        for (std::size_t pos = 0; pos <= word.size();) {
            std::size_t end = word.find(Unbreakable, pos);
            if (end == std::string::npos) end = word.size();
            place(word.substr(pos, end - pos));
            pos = end + 1;
        }
    }
    if (!line.empty()) lines.push_back(line);
    for (std::string& each : lines)
        for (char& c : each)
            if (c == Unbreakable) c = ' ';
    return lines;
}

}  // namespace

std::vector<NoticeLine> tooSmallNoticeLines(int width, int height) {
    const std::string size = sizeText(width, height);
    // The first of these that fits whole, each line broken at spaces; on the smallest
    // windows what fits of the last.
    const std::string texts[] = {
        "Quorlan needs a terminal of at least " + sizeText(80, 25) + "; this one is " + size + ".",
        "Quorlan needs " + sizeText(80, 25) + "; this is " + size + ".",
        "Needs " + sizeText(80, 25),
    };
    const std::size_t limit = width > 0 ? static_cast<std::size_t>(width) : 1;
    std::vector<std::string> lines;
    for (const std::string& text : texts) {
        bool whole = false;
        lines = wrapWords(text, limit, whole);
        if (whole && (height <= 0 || static_cast<int>(lines.size()) <= height)) break;
    }

    std::vector<NoticeLine> placed;
    const int top = height > static_cast<int>(lines.size()) ? (height - static_cast<int>(lines.size())) / 2 + 1 : 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int row = top + static_cast<int>(i);
        if (height > 0 && row > height) break;
        const int col = static_cast<int>(limit - lines[i].size()) / 2 + 1;
        placed.push_back({row, col, lines[i]});
    }
    return placed;
}

std::string tooSmallNotice(int width, int height) {
    std::string out = "\x1b[0m\x1b[?25l\x1b[2J";
    for (const NoticeLine& line : tooSmallNoticeLines(width, height))
        out += "\x1b[" + std::to_string(line.row) + ';' + std::to_string(line.col) + 'H' + line.text;
    return out;
}

}  // namespace platform
