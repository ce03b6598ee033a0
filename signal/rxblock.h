// What the receive hooks share: the block being demodulated, as a near
// pointer fixed once per block, and the walk of the read position through it.
#ifndef KAVIX_SIGNAL_RXBLOCK_H
#define KAVIX_SIGNAL_RXBLOCK_H

#include <stdint.h>

#include "config/calib.h"
#include "signal/demod.h"
#include "signal/queue.h"
#include "signal/state.h"
#include "platform/platform.h"

// Sample 0 of the block the card has just filled; the history lies at
// negative indices in front of it.
extern const uint8_t *rxblock8;
extern const int16_t *rxblock16;

// Point rxblock8 / rxblock16 at card.ch8.blockptr[card.ch8.curblock] /
// card.ch16.blockptr[card.ch16.curblock].
void bind_rxblock8(void);
void bind_rxblock16(void);

// Whole samples of a value step that did not fit into currentloc; zero for
// every step the 16-bit read position can hold.
extern int32_t locpending;

// The value loop every receive hook runs over its block: one value per
// position of the read position, queued, the position stepped by
// IncreaseLoc's rule, then the carry into the next block.  value_at(loc)
// gives the value at a position.
//
// A step is realsamplerate / datarate10 samples with the remainder carried in
// locfraction.  While locfraction lies in 1 ... datarate10 (where every step
// leaves it) a step is `whole` or `whole + 1` samples, decided by one
// addition; anything else (a session's first step, a step the 16-bit
// position cannot hold) goes through IncreaseLoc itself.
enum { RX_FAST_STEP_LIMIT = 32767 - RX_BLOCK - 1 };

// The parts of the walk that the DOS build's assembly walk calls too.
extern "C" {
void rx_finish_block(int16_t loc);  // the carry into the next block
int16_t rx_long_step(int16_t loc);  // IncreaseLoc on loc, locfraction as is
}

// rx_walk over a value function, for hooks whose value costs enough that one
// call per value does not matter: one copy of the walk for all of them.
void rx_walk_values(uint8_t (*value_at)(int16_t loc));

template <typename ValueAt> HOT_INLINE void rx_walk(ValueAt value_at)
{
    // Without a positive step the walk would never leave the block.
    if (datarate10 <= 0 || realsamplerate <= 0)
        return;
    const int32_t data = datarate10;
    const int32_t whole = realsamplerate / data;
    const int32_t part = realsamplerate % data;
    // fraction in 1 ... data, tested as one unsigned comparison; never true
    // for steps too long for the quick way.
    const uint32_t quick = whole <= RX_FAST_STEP_LIMIT ? (uint32_t)data : 0u;
    QueueWriter q;
    int16_t loc = currentloc;
    int32_t fraction = locfraction;
    uint8_t v = currentvalue;
    while (loc < RX_BLOCK) {
        v = value_at(loc);
        q.put(v);
        if ((uint32_t)(fraction - 1) < quick) {
            fraction += part;
            if (fraction > data) {
                fraction -= data;
                loc = (int16_t)(loc + whole + 1);
            } else {
                loc = (int16_t)(loc + whole);
            }
        } else {
            locfraction = fraction;
            loc = rx_long_step(loc);
            fraction = locfraction;
        }
    }
    q.publish();
    currentvalue = v;
    locfraction = fraction;
    rx_finish_block(loc);
}
#endif
