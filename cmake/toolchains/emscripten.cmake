# Builds for the browser (WebAssembly) with Debian's emscripten package.
#
# emcc runs parts of itself on node and needs Debian's node modules; the node
# found on some machines' PATH does not search them, so the compilers are
# small wrappers that set NODE_PATH for every compile and link.
set(OMBRIX_EMSCRIPTEN_PLATFORM_FILE /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(NOT EXISTS ${OMBRIX_EMSCRIPTEN_PLATFORM_FILE})
  message(FATAL_ERROR
    "The web build needs Debian's emscripten package (${OMBRIX_EMSCRIPTEN_PLATFORM_FILE} is missing).\n"
    "Install it with: scripts/install-deps.sh --all")
endif()
set(CMAKE_C_COMPILER ${CMAKE_CURRENT_LIST_DIR}/emscripten/emcc)
set(CMAKE_CXX_COMPILER ${CMAKE_CURRENT_LIST_DIR}/emscripten/em++)
# Emscripten's platform file calls the target x86 for old projects' sake; it
# is WebAssembly, and x86-only code must not be chosen for it.
set(EMSCRIPTEN_SYSTEM_PROCESSOR wasm32)
include(${OMBRIX_EMSCRIPTEN_PLATFORM_FILE})
