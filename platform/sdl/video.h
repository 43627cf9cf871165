// SDL's video subsystem, started on first use.
#pragma once

// Starts video once. Without a display the show cannot run at all: this says
// so on stderr, points to the capture tool and ends the process with status 3.
void ensure_video();

constexpr int kNoDisplayExitStatus = 3;
