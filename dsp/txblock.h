// What the transmit hooks share: the phase step of one sample and the size
// of the blocks they refill.
#ifndef KAVIX_DSP_TXBLOCK_H
#define KAVIX_DSP_TXBLOCK_H

#include <stdint.h>

enum {
    TX_BLOCK = 1500,        // samples per block, as the hooks take it
    PHASE_TURN = 3600000,   // one turn in 1/10000 degree
    PHASE_PER_ENTRY = 10000 // one degree: one entry of outsignal
};

// Moves txphase back by step (a negative step moves it forward), keeps it
// within one turn and returns the sine table entry for the new phase.
int16_t next_carrier_sample(int32_t step);

#endif
