// srand and rand of the C runtime, computed as the Windows C runtime does, so
// that the program's random choices follow the same sequence on every
// platform: state = state * 214013 + 2531011 (mod 2^32), and rand returns
// bits 16 to 30 of the new state (0 to 32767). Each thread has its own state,
// starting at 1, as in that runtime.
//
// Linked into every variant that is not Windows; it takes the place of the
// host C library's functions of the same names. Windows uses its runtime's own.
#include <cstdint>

namespace {

thread_local uint32_t random_state = 1;

}  // namespace

extern "C" {

void srand(unsigned int seed)
{
    random_state = seed;
}

int rand(void)
{
    random_state = random_state * 214013u + 2531011u;
    return static_cast<int>((random_state >> 16) & 0x7FFFu);
}

}  // extern "C"
