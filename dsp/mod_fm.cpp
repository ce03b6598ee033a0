// FM transmission: each value selects a tone.  Values 0 ... 63 span 1500 to
// 2316 Hz in steps of about 13 Hz; values from 64 on select tones of about
// 100 * (v - 114) Hz, a negative step (values below 114) running the phase
// forward.  At 43200 samples per second a phase step of 1000 is 12 Hz.
#include "dsp/modulate.h"

#include "core/queue.h"
#include "dsp/txblock.h"
#include "platform/platform.h"
#include "sb/buffers.h"

// The phase step per sample of the tone for value v, a multiple of 1000,
// split as the carrier takes it (the thousands give whole entries by ten).
static HOT_INLINE CarrierStep fm_step(int32_t v)
{
    int32_t rate = samplerate;
    int32_t k;  // thousandths of a turn's 3600
    if (v < 64)
        k = (46800 * v + 5400000) / rate;
    else
        k = (360000 * v - 41040000) / rate;
    if (k < 0)
        k += PHASE_TURN / 1000;
    return (k / 10) * 65536 + (k % 10) * 1000;
}

// Fills the block from `out` on, one tone per queued value, `pace` taken from
// txphase1 per sample.
template <typename Sample, typename Scale>
static void modulate_fm(Sample *out, int32_t pace, Scale scale)
{
    QueueReader q;
    TxPacing pacing(pace);
    Carrier c = load_carrier();
    Sample *end = out + TX_BLOCK;
    while (out < end) {
        CarrierStep step = fm_step(q.take());
        Sample *stop = out + samples_for_value(pacing, (int16_t)(end - out));
        while (out != stop)
            *out++ = scale(next_carrier_sample(c, step));
    }
    q.publish();
    pacing.finish();
    store_carrier(c);
}

// Paced at the host's own data rate.  An empty queue leaves the block as it
// was, so the card plays it again.
void modfm16(void)
{
    if (queue_empty())
        return;
    modulate_fm((int16_t *)far_to_near(blockptr_16[curblock_16]), datarate10,
                [](int16_t s) { return (int16_t)(s * 10); });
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
    enum { FM8_PACE = 48000 };
    modulate_fm((uint8_t *)far_to_near(blockptr_8[curblock_8]), FM8_PACE,
                [](int16_t s) { return (uint8_t)(s / 25 + 128); });
}
