# Cross-compiles for Windows with Debian's mingw-w64; the toolchain file of an
# architecture sets OMBRIX_MINGW_ARCH and includes this. The posix thread
# variant is used and linked statically, so neither libstdc++, libgcc nor
# winpthread is needed as a DLL beside the program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${OMBRIX_MINGW_ARCH})

set(OMBRIX_MINGW_PREFIX ${OMBRIX_MINGW_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${OMBRIX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OMBRIX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${OMBRIX_MINGW_PREFIX}-windres)
set(CMAKE_DLLTOOL ${OMBRIX_MINGW_PREFIX}-dlltool)

set(CMAKE_FIND_ROOT_PATH /usr/${OMBRIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
