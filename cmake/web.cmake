# The web build (Emscripten): ombrix-web, the show in a page. See platform/web/README.md.
#
# The pictures and the music come from a native build (cmake/host_build.cmake).
# No threads and no shared memory: the page runs from any static host, with
# no special headers.
#
# Targets: ombrix-web (bin/ombrix-web.js and .wasm, from platform/web),
# ombrix_music (the music file into bin/), web_page (the page's own files and
# the audio library's worklet into bin/, and LICENSES.txt), decoders_smoke
# (tests/decoders over the decoder libraries the page links, for node, into
# tests/; not built by default). bin/ holds the site and nothing else.

# 128-bit SIMD for the row loops (the compiler vectorizes them) and the gentle
# presentation's rows (platform/emulated/gentle_kernels_wasm.cpp): every
# browser the page is for has had it since 2021 (Safari since 16.4).
add_compile_options(-msimd128)

include(${CMAKE_CURRENT_LIST_DIR}/host_build.cmake)
ombrix_embedded_images_from_host_build("web build")
ombrix_music_from_host_build(${OMBRIX_BIN_DIR})

# The page: copied beside the program, so bin/ is the whole site; the page
# names the version.
configure_file(${CMAKE_SOURCE_DIR}/platform/web/page/index.html ${OMBRIX_BIN_DIR}/index.html @ONLY)
set(web_page_files
  ${CMAKE_SOURCE_DIR}/platform/web/page/page.css
  ${CMAKE_SOURCE_DIR}/platform/web/page/page.js
  ${CMAKE_SOURCE_DIR}/platform/web/page/music.js
  ${CMAKE_SOURCE_DIR}/platform/web/page/dialog.js
  ${CMAKE_SOURCE_DIR}/platform/web/page/listen.js
  ${CMAKE_SOURCE_DIR}/platform/web/page/warning.css
  ${CMAKE_SOURCE_DIR}/platform/web/page/warning.js
  ${CMAKE_SOURCE_DIR}/platform/bass/outputs/webaudio_worklet.js)
set(web_page_outputs)
foreach(file IN LISTS web_page_files)
  cmake_path(GET file FILENAME name)
  add_custom_command(
    OUTPUT ${OMBRIX_BIN_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${OMBRIX_BIN_DIR}/${name}
    DEPENDS ${file}
    VERBATIM)
  list(APPEND web_page_outputs ${OMBRIX_BIN_DIR}/${name})
endforeach()
add_custom_target(web_page ALL DEPENDS ${web_page_outputs})

# The decoders (cmake/decoders.cmake) and the licences of those the page
# links, as a file of the site.
include(${CMAKE_CURRENT_LIST_DIR}/decoders.cmake)
ombrix_decoders_licence_file(${OMBRIX_BIN_DIR}/LICENSES.txt ombrix-web.wasm "\n")

# The decoder libraries alone, run by node on the host's files (the web
# tests compare what it decodes with the native build).
add_executable(decoders_smoke EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/decoders/decoders_smoke.c)
target_link_libraries(decoders_smoke PRIVATE ombrix_audio_decoders)
target_link_options(decoders_smoke PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1)
set_target_properties(decoders_smoke PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
