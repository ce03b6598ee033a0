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

int16_t outsignal[360];
uint8_t outsignal8[360];
int32_t fm_steps[256];

// The phase step per sample of the tone for value v, a multiple of
// FM_STEP_UNIT, split as the carrier takes it (the units give whole entries
// by FM_ENTRY_STEPS).  The phase moves back by it: a negative step, which
// runs the phase forward, is taken a turn on.
static int32_t fm_step(int32_t v)
{
    int32_t rate = samplerate;
    int32_t k;  // FM_STEP_UNITs
    if (v < FM_HIGH_FROM)
        k = (FM_LOW_SLOPE * v + FM_LOW_BASE) / rate;
    else
        k = (FM_HIGH_SLOPE * v - FM_HIGH_OFFSET) / rate;
    if (k < 0)
        k += FM_TURN_STEPS;
    return (k / FM_ENTRY_STEPS) * 65536 + (k % FM_ENTRY_STEPS) * FM_STEP_UNIT;
}

void prepare_tx_tables(void)
{
    sine_from_steps(outsignal);
    for (int16_t k = 0; k < 360; k++)
        outsignal8[k] = (uint8_t)(outsignal[k] / 25 + 128);
    for (int16_t v = 0; v < 256; v++)
        fm_steps[v] = fm_step(v);
}

// Paced at the host's own data rate.  An empty queue leaves the block as it
// was, so the card plays it again; a value still owed samples goes on in
// the next block filled.
void modfm16(session_state &s, void *block)
{
    if (queue_empty(s.queue))
        return;
    txfill_fm16(s, (int16_t *)block, s.datarate10);
}

// Paced at a fixed 4800 values per second; never waits: an empty queue
// gives value 63, the 2316 Hz tone.
void modfm8(session_state &s, void *block)
{
    txfill_fm8(s, (uint8_t *)block, FIXED_PACE);
}
