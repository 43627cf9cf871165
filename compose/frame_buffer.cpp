/*
 * Defines the one FrameBuffer object, global and with static storage duration.
 */
#include "compose/frame_buffer.h"

FrameBuffer frame_buffer;
