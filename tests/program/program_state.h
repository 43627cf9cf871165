// Puts the program's static state back to its load-time zeros, so that each
// test starts like a fresh process.
#pragma once

void reset_program_state();
