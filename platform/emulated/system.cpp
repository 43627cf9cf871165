// The backend in use, and the calls that go straight to it: the clock and
// message boxes.
#include "platform/emulated/emulator.h"
#include "platform/emulated/gentle_presentation.h"

namespace emulated {

namespace {

Backend* current_backend = nullptr;
// Kept apart from the pointer because null is a valid choice: after use_backend(nullptr),
// backend() returns null and does not fall back to the default.
bool backend_chosen = false;

}  // namespace

Backend* backend()
{
    if (!backend_chosen) {
        current_backend = default_backend();
        backend_chosen = true;
    }
    return current_backend;
}

void use_backend(Backend* backend)
{
    // The resets run while the old backend is still current; the pointer changes only after them.
    reset_direct_draw();
    reset_windows();
    reset_input();
    reset_modules();
    reset_dialogs();
    restart_gentle_presentation();
    current_backend = backend;
    backend_chosen = true;
}

}  // namespace emulated

extern "C" {

DWORD WINAPI timeGetTime(void)
{
    return calls::observed<DWORD>({"timeGetTime", nullptr, {}}, [] {
        // Without a backend the clock reads 0, and that reading is noted like the others.
        const DWORD now = emulated::backend() != nullptr ? emulated::backend()->now_ms() : 0;
        emulated::note_clock_reading(now);
        return now;
    });
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    using namespace calls;
    const Argument arguments[] = {pointer(Kind::handle, owner), pointer(Kind::text, text),
                                  pointer(Kind::text, caption), flags(type)};
    return observed<int>({"MessageBoxA", nullptr, arguments}, [&] {
        // The type is only reported, and the answer is IDOK even when there is no backend to show
        // the message.
        if (emulated::backend() != nullptr) {
            emulated::backend()->show_message(caption != nullptr ? caption : "Error", text != nullptr ? text : "");
        }
        return IDOK;
    });
}

}  // extern "C"
