# The decoders of the audio library's formats: libmpg123 (MP1/2/3), libFLAC
# (FLAC, native and in Ogg), opusfile with opus and libogg (Ogg Opus).
#
# ombrix_audio_decoders is an INTERFACE target with their headers and
# libraries. On the build host they are Debian's own (-dev packages, found
# with pkg-config). For Windows and the page they are Debian 12's sources of
# the same versions, built by scripts/build-decoders.sh into static libraries
# (build/decoders/<target>/), which this runs at configure time; a second run
# finds them built and returns at once. They go into BASS.dll and the page's
# wasm: no DLL of theirs ships.
if(TARGET ombrix_audio_decoders)
  return()
endif()
add_library(ombrix_audio_decoders INTERFACE)

if(NOT WIN32 AND NOT EMSCRIPTEN)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(OMBRIX_DECODERS REQUIRED IMPORTED_TARGET libmpg123 flac opusfile ogg)
  target_link_libraries(ombrix_audio_decoders INTERFACE PkgConfig::OMBRIX_DECODERS)
  return()
endif()

if(EMSCRIPTEN)
  set(decoders_target web)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(decoders_target windows-x64)
else()
  set(decoders_target windows-x86)
endif()
set(decoders_script ${CMAKE_CURRENT_LIST_DIR}/../scripts/build-decoders.sh)
cmake_path(NORMAL_PATH decoders_script)
cmake_path(GET decoders_script PARENT_PATH decoders_repo)
cmake_path(GET decoders_repo PARENT_PATH decoders_repo)
set(OMBRIX_DECODERS_DIR ${decoders_repo}/build/decoders CACHE PATH
    "Where scripts/build-decoders.sh puts the decoders it builds (one folder per target)")
set(decoders_prefix ${OMBRIX_DECODERS_DIR}/${decoders_target})
set_property(GLOBAL PROPERTY ombrix_decoders_prefix ${decoders_prefix})

message(STATUS "The audio decoders for ${decoders_target}: scripts/build-decoders.sh ${decoders_target}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env OMBRIX_DECODERS_DIR=${OMBRIX_DECODERS_DIR}
          ${decoders_script} ${decoders_target}
  RESULT_VARIABLE decoders_result)
if(NOT decoders_result EQUAL 0)
  message(FATAL_ERROR "scripts/build-decoders.sh ${decoders_target} failed (see above)")
endif()
# A changed recipe builds them again at the next configure.
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${decoders_script} ${decoders_prefix}/stamp)

# Link order: opusfile before opus and libogg, libFLAC before libogg.
set(decoders_libraries opusfile opus FLAC mpg123 ogg)
set(decoders_files)
foreach(library IN LISTS decoders_libraries)
  list(APPEND decoders_files ${decoders_prefix}/lib/lib${library}.a)
endforeach()
# opusfile's own headers include opus's by their plain names.
target_include_directories(ombrix_audio_decoders SYSTEM INTERFACE
  ${decoders_prefix}/include ${decoders_prefix}/include/opus)
target_link_libraries(ombrix_audio_decoders INTERFACE ${decoders_files})
# libmpg123's header picks the names whose offsets match the caller's off_t
# (32 bits on mingw unless _FILE_OFFSET_BITS is 64; the library has both):
# nothing to define for it. Static libFLAC: no dllimport on its declarations.
target_compile_definitions(ombrix_audio_decoders INTERFACE FLAC__NO_DLL)
if(WIN32)
  # libmpg123 resolves paths with the shell's path calls; opus and libFLAC
  # are built with _FORTIFY_SOURCE as upstream has it, whose checked copies
  # mingw keeps in libssp (linked statically, as everything: no DLL of it).
  target_link_libraries(ombrix_audio_decoders INTERFACE shlwapi ssp)
endif()

# Writes the licence file that ships with what these libraries are linked
# into: ombrix's licence, the notice (packaging/third-party-notice.txt; WHERE
# names the module) and each library's own licence texts, as Debian's
# sources carry them. NEWLINE CRLF for Windows.
function(ombrix_decoders_licence_file output where newline)
  get_property(decoders_prefix GLOBAL PROPERTY ombrix_decoders_prefix)
  set(WHERE "${where}")
  file(READ ${CMAKE_SOURCE_DIR}/packaging/third-party-notice.txt notice)
  string(CONFIGURE "${notice}" text @ONLY)
  file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
  string(APPEND text "\n\nombrix\n------\n\n${licence}")
  foreach(entry "libmpg123:mpg123/COPYING" "libFLAC:flac/COPYING.Xiph" "opusfile:opusfile/COPYING"
                "opus:opus/COPYING" "libogg:libogg/COPYING")
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 file)
    file(READ ${decoders_prefix}/licenses/${file} licence)
    string(APPEND text "\n\n${name}\n------\n\n${licence}")
  endforeach()
  string(REGEX REPLACE "\r?\n" "${newline}" text "${text}")
  file(CONFIGURE OUTPUT ${output} CONTENT "@text@" @ONLY)
endfunction()
