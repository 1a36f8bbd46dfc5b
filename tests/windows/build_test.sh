#!/usr/bin/env bash
# Builds the Windows programs (and the Windows-only tests) with the MinGW-w64 toolchain
# file into their own folder: Release, without sanitizers, only what the tests run.
# Skipped (77) when the cross compiler is not installed.
#   build_test.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=${1:?usage: build_test.sh SOURCE_DIR BUILD_DIR}
build_dir=${2:?usage: build_test.sh SOURCE_DIR BUILD_DIR}
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then
    echo "SKIP: x86_64-w64-mingw32-g++-posix is not installed (Debian: g++-mingw-w64-x86-64-posix)"
    exit 77
fi
mkdir -p "$build_dir"
log="$build_dir/build.log"
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
# A folder configured once keeps its generator; later runs only build.
[ -f "$build_dir/CMakeCache.txt" ] && generator=()
if ! { cmake -S "$source_dir" -B "$build_dir" "${generator[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DQUORLAN_WERROR=ON -DQUORLAN_TESTS=ON &&
        cmake --build "$build_dir" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"; } >"$log" 2>&1; then
    cat "$log"
    echo "FAIL: the Windows build failed"
    exit 1
fi
echo "PASS: $(cd "$build_dir" && ls manager/quorlan.exe lister/brindex.exe | tr '\n' ' ')"
