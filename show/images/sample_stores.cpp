/*
 * Static storage: every cell is zero until something is written there.
 */
#include "show/images/sample_stores.h"

SampleImage image_a;
SampleImage image_b;
DigitStrip digit_strip;
