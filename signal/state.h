// The state the signal processing works on during a session: the data rate,
// the receive mode and the transmit phases.  Session control sets it at a
// session start; the block hooks read and move it.
#ifndef KAVIX_SIGNAL_STATE_H
#define KAVIX_SIGNAL_STATE_H

#include <stdint.h>

// Samples per block in every session: what the card transfers between two
// interrupts and what every block hook takes (RX_BLOCK, TX_BLOCK).
enum { SESSION_BLOCK = 1500 };

extern int32_t datarate10;  // host data rate, tenths of values per second
extern int32_t txphase;     // carrier phase, 1/10000 degree
extern int32_t txphase1;    // transmit pacing accumulator
// Receive mode from the host's function 3: 0 and -1 AM, any other FM (-2
// with the second value table).
extern int16_t rxmode;

#endif
