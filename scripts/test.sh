#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test: in-process, program-level (headless), terminal (tmux), install, print
# queue, and the Windows programs (cross-built in Release by a test) under Wine. Then
# builds once more with GCC in Release (the tests too, not run) and the programs with
# clang through the default generator (and the fuzz targets) without libchafa, so that
# no build type, compiler or optional library breaks unseen. Warnings are errors in all
# of these builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/ensure-packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

build="$root/build-test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORLAN_SANITIZE=ON -DQUORLAN_WERROR=ON >/dev/null
cmake --build "$build"

# A build of the programs only, its output shown when it fails.
build_check() {
    local what=$1 dir=$2
    shift 2
    echo "Build check: $what"
    if ! { cmake -S "$root" -B "$dir" -DQUORLAN_TESTS=OFF -DQUORLAN_WERROR=ON "$@" &&
        cmake --build "$dir" --parallel "$(nproc)"; } >"$dir.log" 2>&1; then
        cat "$dir.log"
        echo "Build check failed: $what"
        return 1
    fi
}
matrix="$root/build-matrix"
mkdir -p "$matrix"
# The Release build compiles the tests too (not run): GCC warns at -O3 of things it
# does not see at -O2.
build_check "GCC, Release, tests built" "$matrix/gcc-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER=g++ -DQUORLAN_TESTS=ON
# The clang build also compiles the fuzz targets (they are run by fuzz/run.sh), and
# builds as a machine without libchafa's headers does: the others build its use.
build_check "clang, Debug, default generator, fuzz targets, without libchafa" "$matrix/clang-debug" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DQUORLAN_FUZZ=ON -DQUORLAN_CHAFA=OFF

cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300
