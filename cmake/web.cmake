# The web build (Emscripten): ombrix-web, the show in a page. See platform/web/README.md.
#
# The pictures and the music come from a native build (cmake/host_build.cmake).
# The audio library decodes on a thread, which in the browser is a Web Worker
# over shared memory: everything is compiled with -pthread.
#
# Targets: ombrix-web (bin/ombrix-web.js, .wasm, .worker.js, from
# platform/web), ombrix_music (the music file into bin/), web_page (the page's
# own files into bin/).

add_compile_options(-pthread)
add_link_options(-pthread)

include(${CMAKE_CURRENT_LIST_DIR}/host_build.cmake)
ombrix_embedded_images_from_host_build("web build")
ombrix_music_from_host_build(${OMBRIX_BIN_DIR})

# The page: copied beside the program, so bin/ is the whole site; the page
# names the version.
configure_file(${CMAKE_SOURCE_DIR}/platform/web/page/index.html ${OMBRIX_BIN_DIR}/index.html @ONLY)
set(web_page_files page.css page.js dialog.js warning.css warning.js)
set(web_page_outputs)
foreach(file IN LISTS web_page_files)
  add_custom_command(
    OUTPUT ${OMBRIX_BIN_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/platform/web/page/${file} ${OMBRIX_BIN_DIR}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/page/${file}
    VERBATIM)
  list(APPEND web_page_outputs ${OMBRIX_BIN_DIR}/${file})
endforeach()
add_custom_target(web_page ALL DEPENDS ${web_page_outputs})
