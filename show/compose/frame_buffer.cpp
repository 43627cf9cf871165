/*
 * Defines the one shared frame buffer, zeroed (black) at start.
 */
#include "show/compose/frame_buffer.h"

FrameBuffer frame_buffer;
