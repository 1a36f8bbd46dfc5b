# Installs the Debian packages this project builds and tests with, when missing.
# As root it uses apt-get; otherwise it prints the whole command that installs them
# (through sudo where sudo exists) and fails.
# Usage: source this file, then: ensure_packages pkg...
ensure_packages() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "Not a Debian system: make sure these (or your system's equivalents) are installed: $*"
        return 0
    fi
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    # One command whoever runs it: Recommends are never installed, so that a machine
    # gets the packages named here and what they depend on, nothing else.
    local install=(apt-get install -y --no-install-recommends "${missing[@]}")
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && "${install[@]}" -qq >/dev/null
    elif command -v sudo >/dev/null 2>&1; then
        echo "These packages are missing: ${missing[*]}. Install them with:"
        echo "  sudo apt-get update && sudo ${install[*]}"
        return 1
    else
        echo "These packages are missing: ${missing[*]}. Install them as root with:"
        echo "  apt-get update && ${install[*]}"
        return 1
    fi
}

# The generator the scripts use (Ninja) is part of the build set; zlib writes the
# headless PNG snapshots; libchafa (with glib for pkg-config) draws mode 13h as symbols
# (a build without it draws half blocks); ncurses' terminal database tells whether the
# user's terminal can place its cursor; libcups' headers for printing through the
# host's print system.
BUILD_PACKAGES=(cmake make ninja-build g++ pkg-config zlib1g-dev libchafa-dev libglib2.0-dev libncurses-dev
    libcups2-dev)
# The tests, the terminal tests (tmux; pgrep from procps), the man page check (man-db),
# the clang build check with its sanitizer runtime (libclang-rt-dev is the one of the
# distribution's clang, which only recommends it), the printer test's print queues (the
# CUPS scheduler and its tools; from cups-filters the text filter and the generic PDF
# printer, which draw the pages with the system's monospace font, found through
# fontconfig; poppler-utils to read the pages back; not the whole cups package, nor
# cups-pdf, whose backend writes only to the machine's own directories), a real editor
# for the description editing test (nano), the pixel terminals on a virtual X display
# with their font, key typing and screenshots, and libpng to read back the PNG
# snapshots; the Windows programs cross-built with MinGW-w64 (the posix flavour, with
# std::thread; zlib for it) and run under Wine (wine64 runs the 64-bit programs).
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev tmux procps man-db clang libclang-rt-dev cups-daemon cups-client
    cups-filters fontconfig poppler-utils nano xvfb xterm kitty fonts-dejavu-core xdotool imagemagick python3
    libpng-dev strace g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64)
