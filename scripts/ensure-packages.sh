# Installs the Debian packages this project builds and tests with, when missing.
# As root it uses apt-get; otherwise it prints the one command that is needed.
# Usage: source this file, then: ensure_packages pkg...
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    else
        echo "These packages are missing. Install them with:"
        echo "  sudo apt-get install ${missing[*]}"
        return 1
    fi
}

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config)
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev tmux)
