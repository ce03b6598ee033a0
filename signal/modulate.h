// Transmit: the block hooks that turn queued values into audio.
#ifndef KAVIX_SIGNAL_MODULATE_H
#define KAVIX_SIGNAL_MODULATE_H

#include <stdint.h>

#include "signal/state.h"

// Each is handed the session's state and the block the card has just played,
// which it refills.
void modam16(session_state &s, void *block);
void modam8(session_state &s, void *block);
void modfm16(session_state &s, void *block);
void modfm8(session_state &s, void *block);

// The carrier as 8-bit FM samples, outsignal / 25 + 128, so that such a
// sample is one load.  Made at every transmit start: the DOS build keeps it
// in the quadrature arrays' storage, which a reception overwrites.
extern uint8_t outsignal8[360];
void prepare_outsignal8(void);

#endif
