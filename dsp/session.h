// Receive and transmit session control, called from the host's functions.
#ifndef KAVIX_DSP_SESSION_H
#define KAVIX_DSP_SESSION_H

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
