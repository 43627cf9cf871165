// Compiled, never run: with the host compiler against our own declarations,
// and with both mingw-w64 compilers against the real Windows headers. The
// same assertions hold on every side, so the program sees one layout and one
// set of values wherever it is built.
#include <cstddef>
#include <iterator>

#include "platform/api/platform.h"

constexpr bool k32Bit = sizeof(void*) == 4;

// The surface description that Lock fills and CreateSurface reads: 108 bytes
// with 32-bit pointers, as DirectDraw checks dwSize against it.
static_assert(sizeof(DDSURFACEDESC) == (k32Bit ? 108 : 120));
static_assert(offsetof(DDSURFACEDESC, dwFlags) == 4);
static_assert(offsetof(DDSURFACEDESC, dwHeight) == 8);
static_assert(offsetof(DDSURFACEDESC, dwWidth) == 12);
static_assert(offsetof(DDSURFACEDESC, lPitch) == 16);
static_assert(offsetof(DDSURFACEDESC, dwBackBufferCount) == 20);
static_assert(offsetof(DDSURFACEDESC, lpSurface) == (k32Bit ? 36 : 40));
static_assert(offsetof(DDSURFACEDESC, ddpfPixelFormat) == (k32Bit ? 72 : 80));
static_assert(offsetof(DDSURFACEDESC, ddsCaps) == (k32Bit ? 104 : 112));
static_assert(sizeof(DDPIXELFORMAT) == 32);
static_assert(offsetof(DDPIXELFORMAT, dwFlags) == 4);
static_assert(offsetof(DDPIXELFORMAT, dwRGBBitCount) == 12);
static_assert(sizeof(DDSCAPS) == 4);

static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8);
static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(BOOL) == 4 && sizeof(HRESULT) == 4);
static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*));

// Values the program passes to, or compares with, the system.
constexpr struct {
    unsigned long long value;
    unsigned long long expected;
} kValues[] = {
    {DDSD_CAPS, 0x1},
    {DDSD_HEIGHT, 0x2},
    {DDSD_WIDTH, 0x4},
    {DDSD_BACKBUFFERCOUNT, 0x20},
    {DDSCAPS_BACKBUFFER, 0x4},
    {DDSCAPS_COMPLEX, 0x8},
    {DDSCAPS_FLIP, 0x10},
    {DDSCAPS_OFFSCREENPLAIN, 0x40},
    {DDSCAPS_PRIMARYSURFACE, 0x200},
    {DDSCAPS_VIDEOMEMORY, 0x4000},
    {DDSCL_FULLSCREEN, 0x1},
    {DDSCL_NORMAL, 0x8},
    {DDSCL_EXCLUSIVE, 0x10},
    {DDPF_RGB, 0x40},
    {DDLOCK_WAIT, 0x1},
    {DDFLIP_WAIT, 0x1},
    {DDBLT_WAIT, 0x1000000},
    {static_cast<unsigned long>(DD_OK), 0},
    {WM_PAINT, 0x0F},
    {WM_CLOSE, 0x10},
    {WM_ACTIVATEAPP, 0x1C},
    {WM_INITDIALOG, 0x110},
    {WM_COMMAND, 0x111},
    {WM_SYSCOMMAND, 0x112},
    {SC_SCREENSAVE, 0xF140},
    {SC_MONITORPOWER, 0xF170},
    {VK_PAUSE, 0x13},
    {VK_ESCAPE, 0x1B},
    {CS_VREDRAW, 0x1},
    {CS_HREDRAW, 0x2},
    {WS_POPUP, 0x80000000},
    {WS_VISIBLE, 0x10000000},
    {WS_OVERLAPPEDWINDOW, 0x00CF0000},
    {IDOK, 1},
    {IDCANCEL, 2},
    {BST_CHECKED, 1},
    {MB_OK, 0},
    {BASS_DATA_FFT2048, 0x80000002},
};

// The index of the first value that differs (the compiler shows it), or -1.
constexpr int first_mismatch()
{
    for (int i = 0; i < static_cast<int>(std::size(kValues)); ++i) {
        if (kValues[i].value != kValues[i].expected) return i;
    }
    return -1;
}
static_assert(first_mismatch() == -1);

// The entry point looked up in ddraw.dll is called through this type.
static_assert(sizeof(DirectDrawCreateFunction) == sizeof(void*));
