# The decoders of the audio library's formats: libmpg123 (MP1/2/3), libFLAC
# (FLAC, native and in Ogg), opusfile with opus and libogg (Ogg Opus).
#
# ombrix_audio_decoders is an INTERFACE target with their headers and
# libraries. On the build host they are Debian's own (-dev packages, found
# with pkg-config).
if(TARGET ombrix_audio_decoders)
  return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(OMBRIX_DECODERS REQUIRED IMPORTED_TARGET libmpg123 flac opusfile ogg)
add_library(ombrix_audio_decoders INTERFACE)
target_link_libraries(ombrix_audio_decoders INTERFACE PkgConfig::OMBRIX_DECODERS)
