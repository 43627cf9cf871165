# The program logic: one library over the platform seam. Each executable links
# it with one platform variant and one entry point.
add_library(ombrix_program STATIC
  show/run/run_show.cpp
  show/run/playlist.cpp
  show/run/settings_dialog.cpp
  show/images/memory_stream.cpp
  show/images/pcx.cpp
  show/images/sample_stores.cpp
  show/compose/frame_buffer.cpp
  show/compose/compose_frame.cpp
  show/compose/counter_overlay.cpp
  show/music/music.cpp
  show/music/gains.cpp
  show/display/presenter.cpp
  show/display/show_window_proc.cpp
  show/display/pixel_converters.cpp
  show/rows/row_kernel_choice.cpp
)
# The row loops, built for each instruction set worth choosing between.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
  target_sources(ombrix_program PRIVATE show/rows/row_kernels_x86.cpp)
  # Only the AVX-512 builds of the loops can take 512-bit registers; let them.
  set_source_files_properties(show/rows/row_kernels_x86.cpp PROPERTIES COMPILE_OPTIONS -mprefer-vector-width=512)
else()
  target_sources(ombrix_program PRIVATE show/rows/row_kernels_portable.cpp)
endif()
target_include_directories(ombrix_program PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(ombrix_program PUBLIC ombrix_embedded_images)

# srand and rand as the Windows C runtime computes them, for every variant
# that is not Windows (Windows has the runtime's own). A library after the
# program on the link line, so its definitions are taken before the C
# library's.
if(NOT WIN32)
  add_library(ombrix_platform_crt STATIC platform/crt/windows_rand.cpp)
  target_link_libraries(ombrix_program PUBLIC ombrix_platform_crt)
endif()

# Floating point as written: no multiply-adds fused by the compiler, so the
# spectrum and the gains round the same with every compiler and target. The
# audio library uses the same options.
set(OMBRIX_FLOATING_POINT_OPTIONS -ffp-contract=off)
target_compile_options(ombrix_program PUBLIC ${OMBRIX_FLOATING_POINT_OPTIONS})
