// What a session's signal processing works on: the data rate, the receive
// mode, the receive pacing, the transmit phases and the value queue.  Session
// control owns the one instance and sets it at a session start; the card's
// interrupt hands it to every block hook, which reads and moves it.
#ifndef KAVIX_SIGNAL_STATE_H
#define KAVIX_SIGNAL_STATE_H

#include <stdint.h>

#include "signal/queue.h"

// Samples per block in every session: what the card transfers between two
// interrupts and what every block hook takes (RX_BLOCK, TX_BLOCK).
enum { SESSION_BLOCK = 1500 };

// Zero-initialised, as a freshly loaded driver has it.
struct session_state {
    int32_t datarate10;  // host data rate, tenths of values per second
    // Receive mode from the host's function 3: 0 and -1 AM, any other FM (-2
    // with the second value table).
    int16_t rxmode;
    // 1 when a function 3 came during transmission and its demodulator is
    // still to be installed.
    int16_t rxmode_waiting;

    // Receive pacing.
    int16_t currentloc;    // read position within the current block
    uint8_t currentvalue;  // the value just demodulated
    int32_t locfraction;   // remainder of the resampler
    // Whole samples of a value step that did not fit into currentloc; zero
    // for every step the 16-bit read position can hold.
    int32_t locpending;

    // Transmission.
    int32_t txphase;  // carrier phase, 1/10000 degree
    // Transmit pacing accumulator.  More than the pace left in it at a
    // block's end means the value then in progress is still owed samples,
    // which the next block filled plays first.
    int32_t txphase1;
    // That value: its FM phase step, split as the carrier takes it, or its
    // AM factor; meaningless while nothing is owed.
    int32_t txcurrent;

    value_queue queue;
};

#endif
