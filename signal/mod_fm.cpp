// FM transmission: each value selects a tone.  Values 0 ... 63 span 1500 to
// 2316 Hz in steps of about 13 Hz; values from 64 on select tones of about
// 100 * (v - 114) Hz, a negative step (values below 114) running the phase
// forward.  At 43200 samples per second a phase step of 1000 is 12 Hz.
#include "signal/modulate.h"

#include "config/calib.h"
#include "signal/queue.h"
#include "signal/txblock.h"
#include "signal/txfill.h"
#include "platform/platform.h"
#include "sb/buffers.h"

uint8_t outsignal8[360];

void prepare_outsignal8(void)
{
    for (int16_t k = 0; k < 360; k++)
        outsignal8[k] = (uint8_t)(outsignal[k] / 25 + 128);
}

// Paced at the host's own data rate.  An empty queue leaves the block as it
// was, so the card plays it again.
void modfm16(void)
{
    if (queue_empty())
        return;
    txfill_fm16((int16_t *)far_to_near(card.ch16.blockptr[card.ch16.curblock]),
                datarate10);
    // Below about 29 values a second a value outlasts the block and its
    // unplayed rest grows every block, past 32 bits within minutes.  A value
    // owed a whole block or more fills the next block whatever it is owed,
    // so the debt is kept at one block: the output is the same.
    int32_t block_debt = (int32_t)TX_BLOCK * datarate10;
    if (txphase1 > block_debt)
        txphase1 = block_debt;
}

// Paced at a fixed 4800 values per second; never waits: an empty queue
// gives value 63, the 2316 Hz tone.
void modfm8(void)
{
    txfill_fm8((uint8_t *)far_to_near(card.ch8.blockptr[card.ch8.curblock]),
               FIXED_PACE);
}
