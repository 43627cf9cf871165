/*
 * Holds one observer pointer for the whole program; a misuse report is dropped when none is set.
 */
#include "platform/common/call_observer.h"

namespace calls {

namespace {

Observer* current = nullptr;

}  // namespace

void observe(Observer* observer)
{
    current = observer;
}

Observer* observer()
{
    return current;
}

void misuse(const Call& call, const char* what)
{
    if (current != nullptr) {
        current->misuse(call, what);
    }
}

}  // namespace calls
