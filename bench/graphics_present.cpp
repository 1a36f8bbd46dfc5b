// What one browse-mode key costs in a real terminal, stage by stage: reading the map's
// grid and colouring it into the frame (the program's own drawing), turning the frame
// into terminal bytes (symbols, sixel or kitty), and the terminal taking them in (the
// bytes written, then a device attributes query whose answer comes once the terminal has
// processed everything before it).
//
// Run in the terminal to measure, in a folder of maps:
//     graphics-present symbols|sixel|kitty [KEYS] > /dev/null 2> results.txt
// The program's model runs headless; the terminal is opened as /dev/tty.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue.hpp"
#include "mappicture.hpp"
#include "platform/pc/console.hpp"
#include "platform/pc/vga.hpp"
#include "platform/presentation/pictures/graphicsscreen.hpp"
#include "platform/program/program.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Sends the primary device attributes query and waits for its answer.
void waitUntilProcessed(int fd) {
    writeAll(fd, "\x1b[c");
    char buffer[256];
    for (;;) {
        pollfd in{fd, POLLIN, 0};
        if (::poll(&in, 1, 5000) <= 0) return;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0 || std::memchr(buffer, 'c', static_cast<std::size_t>(n))) return;
    }
}

struct Stage {
    std::vector<double> times;
    void add(double t) { times.push_back(t); }
    std::string summary() {
        std::sort(times.begin(), times.end());
        const auto at = [&](double q) { return times[static_cast<std::size_t>(q * static_cast<double>(times.size() - 1))]; };
        char text[128];
        std::snprintf(text, sizeof text, "median %6.2f  p90 %6.2f  max %6.2f ms", at(0.5), at(0.9), times.back());
        return text;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "symbols";
    const int keys = argc > 2 ? std::atoi(argv[2]) : 80;
    const auto protocol = platform::graphicsProtocolNamed(mode.c_str());
    if (!protocol) {
        std::fprintf(stderr, "usage: graphics-present symbols|sixel|kitty [KEYS]\n");
        return 2;
    }
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
    if (tty < 0) {
        std::perror("/dev/tty");
        return 2;
    }
    termios saved{};
    ::tcgetattr(tty, &saved);
    termios raw = saved;
    ::cfmakeraw(&raw);
    ::tcsetattr(tty, TCSANOW, &raw);
    winsize ws{};
    ::ioctl(tty, TIOCGWINSZ, &ws);

    ::setenv("QUORLAN_DISPLAY", "headless", 1);
    Stage draw, encode, present;
    double bytes = 0;
    std::size_t mostBytes = 0;
    const int code = platform::runProgram({"graphics-present", false}, argc, argv, [&] {
        resetManagerState();
        loadCatalogue();
        platform::GraphicsScreen screen(platform::ColourDepth::TrueColour, *protocol);
        const platform::TerminalGeometry geometry{ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel};
        platform::Console& con = platform::console();
        con.setVideoMode(platform::GraphicsMode);
        con.setDirectVideo(false);
        writeAll(tty, "\x1b[?1049h\x1b[2J");
        catalogue.top = 1;
        for (int k = 0; k < keys; ++k) {
            // Down through the list and back up, as a user browses.
            const int lap = 2 * (catalogue.count - 1);
            const int step = lap > 0 ? k % lap : 0;
            catalogue.selected = static_cast<std::uint16_t>(1 + (step < catalogue.count ? step : lap - step));
            catalogue.top = static_cast<std::uint16_t>(std::max(1, catalogue.selected - 20));
            const auto t0 = Clock::now();
            for (int row = 0; row < 21 && catalogue.top + row <= catalogue.count; ++row) {
                con.gotoXY(2, row + 2);
                con.setTextAttr(catalogue.top + row == catalogue.selected ? 14 : 15);
                con.write(catalogue.entries[static_cast<std::size_t>(catalogue.top + row)].name.view());
            }
            drawMapPreview();
            const auto t1 = Clock::now();
            std::string out;
            const platform::GraphicsImage image{platform::vga().frame().data(), &platform::VgaDefaultPalette,
                                                &platform::vga().text()};
            screen.update(image, geometry, out);
            const auto t2 = Clock::now();
            writeAll(tty, out);
            waitUntilProcessed(tty);
            const auto t3 = Clock::now();
            draw.add(ms(t1 - t0));
            encode.add(ms(t2 - t1));
            present.add(ms(t3 - t2));
            bytes += static_cast<double>(out.size());
            mostBytes = std::max(mostBytes, out.size());
        }
        std::string leave;
        screen.leave(leave);
        writeAll(tty, leave + "\x1b[2J\x1b[?1049l");
    });
    ::tcsetattr(tty, TCSANOW, &saved);
    if (code != 0) return code;
    std::fprintf(stderr, "%s, %d keys, window %dx%d cells, %dx%d pixels, scale %d\n", mode.c_str(), keys, ws.ws_col,
                 ws.ws_row, ws.ws_xpixel, ws.ws_ypixel,
                 *protocol == platform::GraphicsProtocol::Symbols
                     ? 1
                     : platform::GraphicsScreen(platform::ColourDepth::TrueColour, *protocol)
                           .pixelScaleFor({ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel}));
    std::fprintf(stderr, "  read and colour  %s\n", draw.summary().c_str());
    std::fprintf(stderr, "  encode           %s\n", encode.summary().c_str());
    std::fprintf(stderr, "  terminal takes   %s\n", present.summary().c_str());
    std::fprintf(stderr, "  bytes per key    mean %.0f  max %zu\n", bytes / keys, mostBytes);
    return 0;
}
