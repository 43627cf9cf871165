// The sound system's own messages on stderr.
#pragma once

namespace bass {

// alsa-lib prints its errors on stderr unless told otherwise; SDL's search
// for a sound device on a machine without one makes it print lines that say
// nothing to a user (the library says in one line of its own that the show
// plays without sound). This loads alsa-lib, when the system has it, and
// gives it a handler that drops them; SDL loads the same library later and
// keeps the handler. Nothing is linked with alsa-lib.
void drop_alsa_messages();

}  // namespace bass
