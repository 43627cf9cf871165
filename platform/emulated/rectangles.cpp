// The rectangle helpers.
#include "platform/emulated/emulator.h"

using calls::Argument;
using calls::Kind;

extern "C" {

// Moves both edges of each axis by the same amount, so the size stays: {10, 20, 30, 40} moved by 5
// and -5 becomes {15, 15, 35, 35}. A null rectangle gives FALSE.
BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy)
{
    const Argument arguments[] = {calls::pointer(Kind::rect, rect), calls::number(dx), calls::number(dy)};
    return calls::observed<BOOL>({"OffsetRect", nullptr, arguments}, [&] {
        if (rect == nullptr) {
            return FALSE;
        }
        rect->left += dx;
        rect->right += dx;
        rect->top += dy;
        rect->bottom += dy;
        return TRUE;
    });
}

// Stores the edges as given, without ordering them, so a right edge left of the left one stays so.
// The rectangle's earlier content is not read.
BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    const Argument arguments[] = {calls::pointer(Kind::place, rect), calls::number(left), calls::number(top),
                                  calls::number(right), calls::number(bottom)};
    return calls::observed<BOOL>({"SetRect", nullptr, arguments}, [&] {
        if (rect == nullptr) {
            return FALSE;
        }
        *rect = {left, top, right, bottom};
        return TRUE;
    });
}

}  // extern "C"
