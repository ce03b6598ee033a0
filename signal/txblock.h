// What the transmit hooks share: the size of the blocks they refill, the
// fixed pace and the carrier's phase units.
#ifndef KAVIX_SIGNAL_TXBLOCK_H
#define KAVIX_SIGNAL_TXBLOCK_H

#include <stdint.h>

#include "signal/state.h"

enum {
    TX_BLOCK = SESSION_BLOCK,  // samples per block, as the hooks take it
    FIXED_PACE = 48000,      // AM and 8-bit FM: 4800 values a second, in tenths
    PHASE_TURN = 3600000,    // one turn in 1/10000 degree
    PHASE_PER_ENTRY = 10000  // one degree: one entry of outsignal
};

#endif
