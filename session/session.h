// Receive and transmit session control, called from the host's functions.
#ifndef KAVIX_SESSION_SESSION_H
#define KAVIX_SESSION_SESSION_H

#include <stdint.h>

#include "signal/state.h"

// The one session: what the sessions' signal processing works on, handed to
// every block hook.  Its zero state is that of a freshly loaded driver.
extern session_state session;

// The samples of history in front of a receive and a transmit session's
// blocks: their regions' prefixes.
enum { SESSION_RX_HISTORY = 80, SESSION_TX_HISTORY = 20 };

uint16_t initsbforrx(uint16_t rate);
uint16_t initsbfortx(uint16_t rate);
void setrxmode(void);
void closesb(void);

// Puts the session back where a freshly loaded driver has it, and the
// card's current blocks with it.  A session start sets only what it needs
// (the receive pacing runs on from the last session); tests and benchmarks
// start a case from here.
void reset_session_state(void);

#endif
