# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 toolchain (the
# posix thread model, so that std::thread and std::mutex work).
#
# The prefixes of the Windows builds of the dependencies (Qt, libarchive,
# GoogleTest) are given in CMAKE_PREFIX_PATH; they count as roots as well, so
# that libraries, headers and packages are looked up there and under the
# MinGW-w64 sysroot, never among the build machine's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TRELVANE_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TRELVANE_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRELVANE_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${TRELVANE_MINGW_TARGET}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TRELVANE_MINGW_TARGET} ${CMAKE_PREFIX_PATH})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
