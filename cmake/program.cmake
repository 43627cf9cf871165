# The program logic: one library over the platform seam. Each executable links
# it with one platform variant and one entry point.
add_library(ombrix_program STATIC
  show/run_show.cpp
  show/playlist.cpp
  show/settings_dialog.cpp
  images/memory_stream.cpp
  images/pcx.cpp
  images/sample_stores.cpp
  compose/frame_buffer.cpp
  compose/compose_frame.cpp
  compose/counter_overlay.cpp
  music/music.cpp
  music/gains.cpp
  display/presenter.cpp
  display/show_window_proc.cpp
  display/pixel_converters.cpp
)
target_include_directories(ombrix_program PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(ombrix_program PUBLIC ombrix_embedded_images)

# Floating point as written: no multiply-adds fused by the compiler, so the
# spectrum and the gains round the same with every compiler and target. The
# audio library uses the same options.
set(OMBRIX_FLOATING_POINT_OPTIONS -ffp-contract=off)
target_compile_options(ombrix_program PUBLIC ${OMBRIX_FLOATING_POINT_OPTIONS})
