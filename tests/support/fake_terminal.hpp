// A small fake terminal for running a built program on a pseudo-terminal as its user
// would: it reports a window size of the test's choosing (pixels included), answers
// the graphics query with scripted replies (in parts, with pauses between), keeps the
// modes a program or its child may leave on (modifyOtherKeys, the kitty keyboard
// flags per screen, reverse video, the character sets), types keys as a terminal in
// those modes sends them, and gives the exit code and the peak memory of the program.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace testing_support {

// What the terminal keeps of the modes it was sent.
struct TerminalModes {
    int modifyOtherKeys = 0;
    std::vector<int> kittyFlags[2] = {{0}, {0}};  // a stack per screen (normal, alternate); back() in force
    bool reverseVideo = false;
    char g0 = 'B', g1 = 'B';  // designations: B ASCII, 0 DEC line drawing
    bool shiftedOut = false;  // SO: G1 in use
    bool alternate = false;
    // Letters sent while line drawing was in use, which show as lines.
    int garbled = 0;

    int kitty() const { return kittyFlags[alternate].back(); }
    bool operator==(const TerminalModes&) const = default;
};

struct ReplyPart {
    int pauseMilliseconds;  // before this part is sent
    std::string bytes;
};

struct Finished {
    int exitCode = -1;
};

class FakeTerminal {
public:
    static constexpr std::string_view GraphicsQuery = "\x1b_Gi=31,s=1,v=1,a=q";

    FakeTerminal(int cols, int rows, int pixelWidth, int pixelHeight, std::vector<ReplyPart> replies = {})
        : replies_(std::move(replies)) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master_, 0);
        ::grantpt(master_);
        ::unlockpt(master_);
        slaveName_ = ::ptsname(master_);
        winsize size{};
        size.ws_col = static_cast<unsigned short>(cols);
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_xpixel = static_cast<unsigned short>(pixelWidth);
        size.ws_ypixel = static_cast<unsigned short>(pixelHeight);
        const int slave = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY);
        EXPECT_EQ(::ioctl(slave, TIOCSWINSZ, &size), 0);
        ::close(slave);
    }

    ~FakeTerminal() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        ::close(master_);
    }

    // Runs `program` in `dir` on the terminal as its controlling terminal, with TERM
    // and COLORTERM of an xterm in 24-bit colour and `env` besides.
    void run(const std::string& program, const std::filesystem::path& dir,
             const std::map<std::string, std::string>& env = {}, const std::vector<std::string>& args = {}) {
        std::vector<const char*> argv{program.c_str()};
        for (const std::string& arg : args) argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            const int slave = ::open(slaveName_.c_str(), O_RDWR);
            ::ioctl(slave, TIOCSCTTY, 0);
            ::dup2(slave, 0);
            ::dup2(slave, 1);
            ::dup2(slave, 2);
            if (slave > 2) ::close(slave);
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            for (const char* name : {"TMUX", "QUORLAN_GRAPHICS", "QUORLAN_DISPLAY", "ESCDELAY"}) ::unsetenv(name);
            ::setenv("TERM", "xterm-256color", 1);
            ::setenv("COLORTERM", "truecolor", 1);
            for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
            ::execv(program.c_str(), const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        reader_ = std::thread([this] { readOutput(); });
    }

    // Waits until `needle` has come since the last wait that found something; false
    // after `seconds` without it.
    bool waitFor(std::string_view needle, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(mutex_);
                const std::size_t at = output_.find(needle, seen_);
                if (at != std::string::npos) {
                    seen_ = at + needle.size();
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // What came since the last successful wait.
    std::string unseen() {
        std::lock_guard lock(mutex_);
        return output_.substr(seen_);
    }
    std::string output() {
        std::lock_guard lock(mutex_);
        return output_;
    }
    TerminalModes modes() {
        std::lock_guard lock(mutex_);
        return modes_;
    }

    // The terminal's settings as the program left them (or has them now).
    termios settings() const {
        termios now{};
        const int slave = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY);
        ::tcgetattr(slave, &now);
        ::close(slave);
        return now;
    }

    void type(std::string_view keys) {
        ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // Ctrl-C as the terminal sends it in its present modes: a sequence, not the
    // interrupt character, under modifyOtherKeys 2 or the kitty keyboard protocol.
    void typeCtrlC() {
        const TerminalModes now = modes();
        if (now.kitty() & 1) type("\x1b[99;5u");
        else if (now.modifyOtherKeys >= 2) type("\x1b[27;5;99~");
        else type("\x03");
    }

    // The most memory the running program has held since it started (VmHWM). The
    // rusage of its end would not do: it counts the memory of the test process that
    // the program was forked from.
    long peakResidentKilobytes() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
        ADD_FAILURE() << "the program's peak memory cannot be read";
        return -1;
    }

    // Waits for the program to end and for everything it wrote to have been read.
    Finished waitForExit(double seconds = 10) {
        Finished finished;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the program did not end";
                return finished;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        finished.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // The terminal hangs up once no one holds it open and its last bytes were read:
        // a hang-up seen after the end is the sign that the reader has them all.
        const int hangUpsBefore = hangUps_;
        while (hangUps_ <= hangUpsBefore) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the terminal was still held open after the program ended";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return finished;
    }

private:
    void readOutput() {
        bool answered = false;
        while (!stop_) {
            pollfd in{master_, POLLIN, 0};
            if (::poll(&in, 1, 20) <= 0) continue;
            char buffer[65536];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                ++hangUps_;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            std::lock_guard lock(mutex_);
            output_.append(buffer, static_cast<std::size_t>(n));
            track();
            if (!answered && !replies_.empty() && output_.find(GraphicsQuery) != std::string::npos) {
                answered = true;
                answerer_ = std::thread([this] {
                    for (const ReplyPart& part : replies_) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(part.pauseMilliseconds));
                        type(part.bytes);
                    }
                });
            }
        }
        if (answerer_.joinable()) answerer_.join();
    }

    // Follows the modes through the output not yet parsed; a sequence cut at the end
    // of what has come is parsed once it has come whole.
    void track() {
        std::size_t i = parsed_;
        const std::string& s = output_;
        while (i < s.size()) {
            const auto b = static_cast<unsigned char>(s[i]);
            if (b == 0x0E || b == 0x0F) {
                modes_.shiftedOut = b == 0x0E;
                ++i;
                continue;
            }
            if (b != 0x1B) {
                const char set = modes_.shiftedOut ? modes_.g1 : modes_.g0;
                if (set == '0' && b >= 0x5F && b <= 0x7E) ++modes_.garbled;
                ++i;
                continue;
            }
            if (i + 1 >= s.size()) break;
            const char kind = s[i + 1];
            if (kind == '(' || kind == ')') {
                if (i + 2 >= s.size()) break;
                (kind == '(' ? modes_.g0 : modes_.g1) = s[i + 2];
                i += 3;
                continue;
            }
            if (kind == '_' || kind == 'P' || kind == ']') {  // strings: skipped to their end
                const std::size_t end = s.find("\x1b\\", i + 2);
                if (end == std::string::npos) break;
                i = end + 2;
                continue;
            }
            if (kind != '[') {
                i += 2;
                continue;
            }
            std::size_t j = i + 2;
            while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x20 && static_cast<unsigned char>(s[j]) <= 0x3F) ++j;
            if (j >= s.size()) break;
            csi(std::string_view(s).substr(i + 2, j - i - 2), s[j]);
            i = j + 1;
        }
        parsed_ = i;
    }

    void csi(std::string_view params, char final) {
        const char marker = params.empty() ? 0 : params[0];
        const bool marked = marker == '?' || marker == '>' || marker == '<' || marker == '=';
        std::vector<int> n;
        std::string_view rest = marked ? params.substr(1) : params;
        while (true) {
            const std::size_t semicolon = rest.find(';');
            n.push_back(std::atoi(std::string(rest.substr(0, semicolon)).c_str()));
            if (semicolon == std::string_view::npos) break;
            rest.remove_prefix(semicolon + 1);
        }
        auto& stack = modes_.kittyFlags[modes_.alternate];
        if (marker == '>' && final == 'm' && n[0] == 4) modes_.modifyOtherKeys = n.size() > 1 ? n[1] : 0;
        else if (marker == '>' && final == 'u') stack.push_back(n[0]);
        else if (marker == '<' && final == 'u') {
            for (int k = 0; k < std::max(n[0], 1) && stack.size() > 1; ++k) stack.pop_back();
            if (stack.size() == 1) stack[0] = 0;  // popped empty: every flag off
        } else if (marker == '=' && final == 'u') stack.back() = n[0];
        else if (marker == '?' && (final == 'h' || final == 'l')) {
            for (const int mode : n) {
                if (mode == 5) modes_.reverseVideo = final == 'h';
                    if (mode != 1049) continue;
                // As xterm: the cursor saved with it keeps the character sets.
                if (final == 'h') saved_ = {modes_.g0, modes_.g1, modes_.shiftedOut};
                else std::tie(modes_.g0, modes_.g1, modes_.shiftedOut) = saved_;
                modes_.alternate = final == 'h';
            }
        }
    }

    int master_ = -1;
    std::string slaveName_;
    pid_t pid_ = -1;
    std::vector<ReplyPart> replies_;
    std::mutex mutex_;
    std::string output_;
    std::size_t seen_ = 0;
    std::size_t parsed_ = 0;
    TerminalModes modes_;
    std::tuple<char, char, bool> saved_{'B', 'B', false};
    std::atomic<bool> stop_ = false;
    std::atomic<int> hangUps_ = 0;  // reads that found the terminal hung up
    std::thread reader_;
    std::thread answerer_;
};

}  // namespace testing_support
