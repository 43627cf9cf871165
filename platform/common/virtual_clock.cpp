/*
 * Every sixteenth reading without a present adds 1 ms; a present restarts that count, and the
 * listener hears only of real changes.
 */
#include "platform/common/virtual_clock.h"

uint32_t VirtualClock::read()
{
    if (++reads_since_present_ == kReadsPerIdleMillisecond) {
        reads_since_present_ = 0;
        ++idle_ms_;
        changed();
    }
    return now();
}

void VirtualClock::present()
{
    reads_since_present_ = 0;
    const int64_t before = elapsed_ms();
    ++frames_;
    if (elapsed_ms() != before) {
        changed();
    }
}

void VirtualClock::changed()
{
    if (listener_) {
        listener_(elapsed_ms());
    }
}
