// The emulated platform's own entry points, which the fake's recording and
// failing calls stand in front of. The fake is linked with --wrap for each of
// these names, so the program's calls reach the fake's __wrap_ functions and
// these __real_ names reach the emulated platform's.
#pragma once

#include "platform/api/platform.h"

extern "C" {
BOOL WINAPI __real_AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
HCURSOR WINAPI __real_LoadCursorA(HINSTANCE instance, LPCSTR cursor_name);
ATOM WINAPI __real_RegisterClassA(const WNDCLASSA* window_class);
BOOL WINAPI __real_UnregisterClassA(LPCSTR class_name, HINSTANCE instance);
HWND WINAPI __real_CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                                   int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL WINAPI __real_DestroyWindow(HWND window);
BOOL WINAPI __real_SetForegroundWindow(HWND window);
HWND WINAPI __real_GetForegroundWindow(void);
int WINAPI __real_ShowCursor(BOOL show);
BOOL WINAPI __real_ClientToScreen(HWND window, LPPOINT point);
BOOL WINAPI __real_GetClientRect(HWND window, LPRECT rect);
BOOL WINAPI __real_OffsetRect(LPRECT rect, int dx, int dy);
BOOL WINAPI __real_SetRect(LPRECT rect, int left, int top, int right, int bottom);
LRESULT WINAPI __real_DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void WINAPI __real_PostQuitMessage(int exit_code);
DWORD WINAPI __real_timeGetTime(void);
HMODULE WINAPI __real_LoadLibraryA(LPCSTR file_name);
FARPROC WINAPI __real_GetProcAddress(HMODULE module, LPCSTR proc_name);
}
