# The Windows build (mingw-w64, x86_64 or i686): ombrix.exe over the system's
# own Win32, winmm and DirectDraw, importing BASS.dll, which ships beside it.
#
# The pictures and the music come from a native build (cmake/host_build.cmake).
#
# Targets: ombrix (ombrix.exe), bass (BASS.dll, platform/bass), the copy of
# BASS.dll that reports another version (reported-version/BASS.dll), ombrix_music
# (the music file into bin/), dist (ombrix-<version>-windows-<arch>.zip),
# decoders_smoke (tests/decoders over the decoder libraries BASS.dll links,
# into tests/; not built by default).

set(OMBRIX_MISMATCHED_BASS_VERSION 0x10003 CACHE STRING
    "Version word reported by the second copy of BASS.dll (for the version check)")

include(${CMAKE_CURRENT_LIST_DIR}/host_build.cmake)
ombrix_embedded_images_from_host_build("Windows build")

# Writes the module definition for an import library of BASS.dll: the plain
# export names on x86_64; on i686 the stdcall symbols the program's objects
# refer to (name@bytes), whose "@bytes" dlltool --kill-at drops from the name
# it imports, so the program binds to the plain names as any BASS.dll exports
# them.
function(ombrix_write_import_def def_file out_file)
  file(STRINGS ${def_file} lines)
  set(in_exports FALSE)
  set(body "LIBRARY BASS.dll\nEXPORTS\n")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ";.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    elseif(line MATCHES "^(LIBRARY|NAME|DESCRIPTION|VERSION)")
      continue()
    elseif(line STREQUAL "EXPORTS")
      set(in_exports TRUE)
      continue()
    elseif(NOT in_exports)
      continue()
    endif()
    string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" name "${line}")
    string(REGEX MATCH "@[0-9]+" stack_bytes "${line}")
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      if(NOT stack_bytes)
        message(FATAL_ERROR "${def_file}: '${line}' gives no stdcall argument size (name@bytes) for i686")
      endif()
      string(APPEND body "  ${name}${stack_bytes}\n")
    else()
      string(APPEND body "  ${name}\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${out_file} CONTENT "${body}")
endfunction()

# ombrix.exe and what ships with it, over the program library and the audio
# library that the root CMakeLists.txt has added before including this.
set(bass_def ${CMAKE_SOURCE_DIR}/platform/bass/BASS.def)

# BASS.dll's import library, made from the module definition alone.
set(import_def ${CMAKE_BINARY_DIR}/bass_import/BASS.def)
set(import_lib ${CMAKE_BINARY_DIR}/bass_import/libBASS_import.a)
ombrix_write_import_def(${bass_def} ${import_def})
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${bass_def})
add_custom_command(
  OUTPUT ${import_lib}
  COMMAND ${CMAKE_DLLTOOL} --kill-at --input-def ${import_def} --dllname BASS.dll --output-lib ${import_lib}
  DEPENDS ${import_def}
  COMMENT "Making the import library of BASS.dll"
  VERBATIM)
add_custom_target(bass_import_library DEPENDS ${import_lib})

add_executable(ombrix WIN32 ${CMAKE_SOURCE_DIR}/show/run/winmain_entry.cpp ${CMAKE_SOURCE_DIR}/show/resources/ombrix.rc)
set_source_files_properties(${CMAKE_SOURCE_DIR}/show/resources/ombrix.rc PROPERTIES
  INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/show/resources
  OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/show/resources/settings_dialog.rc;${CMAKE_SOURCE_DIR}/show/resources/resource_ids.h;${CMAKE_SOURCE_DIR}/show/resources/ombrix.ico")
add_dependencies(ombrix bass_import_library bass)
# DirectDraw is not linked: the presenter loads ddraw.dll when it opens.
target_link_libraries(ombrix PRIVATE ombrix_program ${import_lib} user32 gdi32 winmm)
set_target_properties(ombrix PROPERTIES LINK_DEPENDS ${import_lib})

# A second BASS.dll that reports another version, for the version check.
bass_add_library(bass_mismatched_version SHARED DEVICE waveout VERSION ${OMBRIX_MISMATCHED_BASS_VERSION})
set_target_properties(bass_mismatched_version PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/reported-version
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/reported-version)

# The decoder libraries alone, for the tests under Wine (tests/windows).
include(${CMAKE_CURRENT_LIST_DIR}/decoders.cmake)
add_executable(decoders_smoke EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/decoders/decoders_smoke.c)
target_link_libraries(decoders_smoke PRIVATE ombrix_audio_decoders)
set_target_properties(decoders_smoke PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# The music file beside the program, from the host build.
set(music_name brumlin121004-skavremix.ogg)
ombrix_music_from_host_build(${OMBRIX_BIN_DIR})

# The zip for users: the program, the library, the music, a readme with
# the version and the licences (ombrix's and those of the decoders inside
# BASS.dll), in Windows line ends.
set(dist_name ombrix-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
set(dist_dir ${CMAKE_BINARY_DIR}/dist/ombrix)
set(dist_zip ${CMAKE_BINARY_DIR}/${dist_name}.zip)
set(dist_readme ${CMAKE_BINARY_DIR}/dist-readme/README.txt)
configure_file(${CMAKE_SOURCE_DIR}/packaging/README-windows.txt ${dist_readme} @ONLY NEWLINE_STYLE CRLF)
set(dist_licences ${CMAKE_BINARY_DIR}/dist-readme/LICENSES.txt)
ombrix_decoders_licence_file(${dist_licences} BASS.dll "\r\n")
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/dist)
add_custom_command(
  OUTPUT ${dist_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${dist_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_dir}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:ombrix> $<TARGET_FILE:bass> ${OMBRIX_BIN_DIR}/${music_name}
          ${dist_readme} ${dist_licences} ${dist_dir}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${dist_zip}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${dist_zip} --format=zip ombrix
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/dist
  DEPENDS ombrix bass ${OMBRIX_BIN_DIR}/${music_name} ${dist_readme} ${dist_licences}
  COMMENT "Packing ${dist_name}.zip"
  VERBATIM)
add_custom_target(dist DEPENDS ${dist_zip})
