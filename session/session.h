// Receive and transmit session control, called from the host's functions.
#ifndef KAVIX_SESSION_SESSION_H
#define KAVIX_SESSION_SESSION_H

#include <stdint.h>

#include "signal/state.h"

uint16_t initsbforrx(uint16_t rate);
uint16_t initsbfortx(uint16_t rate);
void setrxmode(void);
void closesb(void);

// Puts the sessions' state back where a freshly loaded driver has it: the
// queue empty; the read position, its remainder and carry and the last
// value; the transmit phases; the data rate; the receive mode; the current
// blocks.  A session start sets only what it needs (the receive pacing runs
// on from the last session); tests and benchmarks start a case from here.
void reset_session_state(void);

#endif
