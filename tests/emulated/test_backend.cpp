#include "tests/emulated/test_backend.h"

// Each test installs its own backend.
emulated::Backend* emulated::default_backend()
{
    return nullptr;
}
