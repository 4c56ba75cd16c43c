# Cross-build for 64-bit Windows with Debian's MinGW-w64 (posix threads):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# (scripts/windows.sh). The runtime (libstdc++, libgcc, winpthreads) is linked
# statically: talwen.exe needs no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The header-only libraries of the command line come from Debian's packages
# (cmake/windows/*Config.cmake), without the rest of /usr/include.
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/windows CACHE PATH "")
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/windows CACHE PATH "")
# Windows 7 and later (renaming an open file through its handle)
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601)
# printf and its kin of the C99 standard (%zu, two-digit exponents, correct
# rounding) rather than those of msvcrt.dll: the reports print numbers with them.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)
# The stack of 64-bit Windows is aligned to 16 bytes, and GCC does not realign
# it for the spills of 32- and 64-byte vectors (AVX2, AVX-512), which it
# writes with aligned moves: the assembler writes every vector move as an
# unaligned one (the same result, no fault on a 16-byte aligned slot).
add_compile_options(-Wa,-muse-unaligned-vector-move)
set(TALWEN_PICTURES OFF CACHE BOOL "")
set(TALWEN_BUILD_PYTHON OFF CACHE BOOL "")
set(TALWEN_BUILD_TESTS OFF CACHE BOOL "")
set(TALWEN_BUILD_BENCH OFF CACHE BOOL "")
