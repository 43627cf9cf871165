# Windows on i686, with Debian's mingw-w64.
set(OMBRIX_MINGW_ARCH i686)
# SSE2 arithmetic instead of x87 (mingw's default), so that floats and doubles
# round exactly as on x86_64 and the gains come out the same.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
