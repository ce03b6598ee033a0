// AM transmission: a carrier of one Nth of the card rate (about 2400 Hz)
// whose amplitude is the value, at a fixed 4800 values per second.  A block
// is modulated only when more than 300 values wait, so that a picture line
// is not broken by a queue that runs dry in mid-block; otherwise it is
// silence and nothing is taken.
//
// A sample is value * carrier / 7 (16-bit) or value * carrier / 1792 + 128
// (8-bit), both truncated towards zero.  The division is done once per value:
// with F = ceil(value * 2^15 / 7), carrier * F + (carrier < 0 ? 2^K - 1 : 0)
// holds the quotient in its bits K and up (K = 15 for / 7, 23 for / 1792),
// exactly, for every value 0 ... 255 and carrier within +-3000 (checked
// against the division for all of them).  The sum may pass 32 bits; only the
// bits below 31 are used, and those wrap correctly.
#include "dsp/modulate.h"

#include "core/queue.h"
#include "dsp/txblock.h"
#include "platform/platform.h"
#include "sb/buffers.h"

enum { AM_PACE = 48000, AM_MIN_QUEUED = 300 };

static HOT_INLINE uint32_t am_factor(uint8_t v)
{
    return ((uint32_t)v * 32768u + 6u) / 7u;
}

template <typename Sample, int Shift>
static void modulate_am(Sample *out, Sample silence)
{
    if (queue_items() <= AM_MIN_QUEUED) {
        for (int16_t j = 0; j < TX_BLOCK; j++)
            out[j] = silence;
        return;
    }
    const uint32_t round_up = (1u << Shift) - 1u;
    QueueReader q;
    TxPacing pacing(AM_PACE);
    Carrier c = load_carrier();
    CarrierStep step = carrier_step(AddPhase);
    Sample *end = out + TX_BLOCK;
    while (out < end) {
        uint32_t f = am_factor(q.take());
        Sample *stop = out + samples_for_value(pacing, (int16_t)(end - out));
        while (out != stop) {
            int16_t s = next_carrier_sample(c, step);
            uint32_t x = (uint32_t)(int32_t)s * f + (s < 0 ? round_up : 0u);
            // Values above 76 overflow the 16-bit sample and wrap.
            *out++ = (Sample)(silence + (Sample)(x >> Shift));
        }
    }
    q.publish();
    pacing.finish();
    store_carrier(c);
}

void modam16(void)
{
    modulate_am<int16_t, 15>((int16_t *)far_to_near(blockptr_16[curblock_16]), 0);
}

void modam8(void)
{
    modulate_am<uint8_t, 23>((uint8_t *)far_to_near(blockptr_8[curblock_8]), 128);
}
