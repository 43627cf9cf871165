# The web build (Emscripten): ombrix-web, the show in a page. See platform/web/README.md.
#
# The pictures and the music come from a native build (cmake/host_build.cmake).
# No threads and no shared memory: the page runs from any static host, with
# no special headers.
#
# Targets: ombrix-web (bin/ombrix-web.js and .wasm, from platform/web),
# ombrix_music (the music file into bin/), web_page (the page's own files and
# the audio library's worklet into bin/). bin/ holds the site and nothing else.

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
  ${CMAKE_SOURCE_DIR}/platform/web/page/dialog.js
  ${CMAKE_SOURCE_DIR}/platform/web/page/warning.css
  ${CMAKE_SOURCE_DIR}/platform/web/page/warning.js
  ${CMAKE_SOURCE_DIR}/platform/bass/webaudio_worklet.js)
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
