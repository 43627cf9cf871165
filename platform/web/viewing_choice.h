// The viewer's answer to the page's photosensitivity warning
// (platform/web/page/warning.js).
#pragma once

namespace web {

// Waits (the page runs meanwhile) until the viewer has chosen; true to watch
// gently, false to watch the show as made.
bool wait_for_viewing_choice();

}  // namespace web
