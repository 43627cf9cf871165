/*
 * Awaits a value the page holds, suspending the program meanwhile, and narrows it to a bool.
 */
#include "platform/web/viewing_choice.h"

#include <emscripten.h>

namespace web {

namespace {

EM_ASYNC_JS(int, js_viewing_choice, (), { return (await ombrixPage.viewingChoice) ? 1 : 0; });

}  // namespace

bool wait_for_viewing_choice() { return js_viewing_choice() != 0; }

}  // namespace web
