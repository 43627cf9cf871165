// Compiled, never run, with the mingw-w64 compilers: the pointer type through
// which the presenter calls "DirectDrawCreate" is the one ddraw.h declares
// (arguments and, on i686, the stdcall convention).
#include <type_traits>

#include "platform/api/platform.h"

static_assert(std::is_same_v<DirectDrawCreateFunction, decltype(&DirectDrawCreate)>);
