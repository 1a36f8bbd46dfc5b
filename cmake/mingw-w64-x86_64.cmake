# Cross-building the Windows programs with MinGW-w64 (Debian: g++-mingw-w64-x86-64-posix,
# and libz-mingw-w64-dev for the headless snapshots):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DQUORLAN_TESTS=OFF
# The posix flavour of the compiler is the one with std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUORLAN_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUORLAN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORLAN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORLAN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORLAN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The static zlib, not its import library: nothing is shipped beside the programs.
set(ZLIB_USE_STATIC_LIBS ON)

# Programs built here run under Wine on the build machine (the tests do so).
find_program(QUORLAN_WINE NAMES wine wine64)
if(QUORLAN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORLAN_WINE})
endif()
