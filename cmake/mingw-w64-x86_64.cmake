# Builds for 64-bit Windows with Debian's MinGW-w64 cross compiler (g++-mingw-w64-x86-64-posix),
# whose std::thread and std::mutex need the POSIX thread model. Programs and tests run under
# Wine (wine64) when it is installed:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and packages of the target only; programs (the generators' tools) of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs carry the compiler's runtime, so that an .exe runs alone on any Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian keeps wine64 out of the PATH, in /usr/lib/wine.
find_program(KELVARO_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(KELVARO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVARO_WINE})
endif()
