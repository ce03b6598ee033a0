// What the receive hooks share: the block being demodulated and the walk of
// the read position through it.
#ifndef KAVIX_SIGNAL_RXBLOCK_H
#define KAVIX_SIGNAL_RXBLOCK_H

#include <stdint.h>

#include "config/calib.h"
#include "platform/platform.h"
#include "signal/demod.h"
#include "signal/pacing.h"
#include "signal/queue.h"
#include "signal/state.h"

// What a value function reads: sample 0 of the block the card has just
// filled (the history at negative indices in front of it) and the receive
// mode, which chooses the FM value table.
struct rx_block {
    const void *samples;
    int16_t rxmode;
};

// The value loop every receive hook runs over its block: one value per
// position of the read position, queued, the position stepped by
// IncreaseLoc's rule, then the carry into the next block.  value_at(loc)
// gives the value at a position.  Steps the 16-bit position cannot hold in
// one quick step go through IncreaseLoc itself.
enum { RX_FAST_STEP_LIMIT = 32767 - RX_BLOCK - 1 };

// The parts of the walk that the DOS build's assembly walk calls too.
extern "C" {
void rx_finish_block(session_state &s, int16_t loc);  // the carry
int16_t rx_long_step(session_state &s, int16_t loc);  // IncreaseLoc on loc
}

// rx_walk over a value function, for hooks whose value costs enough that one
// call per value does not matter: one copy of the walk for all of them.  The
// function is handed the block and the receive mode as an rx_block.
typedef uint8_t(HOT_CALL *rx_value_fn)(int16_t loc, const rx_block &b);
void rx_walk_values(session_state &s, const void *block, rx_value_fn value_at);

template <typename ValueAt>
HOT_INLINE void rx_walk(session_state &state, ValueAt value_at)
{
    // The state is reached through its address kept in memory: the loop
    // needs every register, and the state only outside it.
    session_state *volatile sp = &state;
    // Without a positive step the walk would never leave the block.
    if (state.datarate10 <= 0 || realsamplerate <= 0)
        return;
    pacing_step p;
    p.data = state.datarate10;
    p.whole = realsamplerate / p.data;
    p.part = realsamplerate % p.data;
    // fraction in 1 ... data, tested as one unsigned comparison; never true
    // for steps too long for the quick way.
    const uint32_t quick =
        p.whole <= RX_FAST_STEP_LIMIT ? (uint32_t)p.data : 0u;
    queue_writer q(state.queue);
    int16_t loc = state.currentloc;
    int32_t fraction = state.locfraction;
    uint8_t v = state.currentvalue;
    while (loc < RX_BLOCK) {
        v = value_at(loc);
        q.put(v);
        if ((uint32_t)(fraction - 1) < quick) {
            loc = (int16_t)(loc + quick_step(p, fraction));
        } else {
            session_state &s = *sp;
            s.locfraction = fraction;
            loc = rx_long_step(s, loc);
            fraction = s.locfraction;
        }
    }
    session_state &s = *sp;
    q.publish(s.queue);
    s.currentvalue = v;
    s.locfraction = fraction;
    rx_finish_block(s, loc);
}
#endif
