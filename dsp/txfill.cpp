// The transmit sample loops in C++ (the DOS build has them in assembly).
//
// AM: a sample is value * carrier / 7 (16-bit) or value * carrier / 1792 +
// 128 (8-bit), both truncated towards zero.  The division is done once per
// value: with F = ceil(value * 2^15 / 7), carrier * F + (carrier < 0 ?
// 2^K - 1 : 0) holds the quotient in its bits K and up (K = 15 for / 7, 23 for
// / 1792), exactly, for every value 0 ... 255 and carrier within +-3000
// (checked against the division for all of them).  The sum may pass 32 bits;
// only the bits below 31 are used, and those wrap correctly.
#include "dsp/txfill.h"

#include "core/queue.h"
#include "dsp/modulate.h"
#include "dsp/txblock.h"

static HOT_INLINE uint32_t am_factor(uint8_t v)
{
    return ((uint32_t)v * 32768u + 6u) / 7u;
}

template <typename Sample, int Shift>
static void fill_am(Sample *out, Sample silence)
{
    const uint32_t round_up = (1u << Shift) - 1u;
    QueueReader q;
    TxPacing pacing(FIXED_PACE);
    Carrier c = load_carrier();
    CarrierStep step = carrier_step(AddPhase);
    Sample *end = out + TX_BLOCK;
    while (out < end) {
        uint32_t f = am_factor(q.take());
        Sample *stop = out + samples_for_value(pacing, (int16_t)(end - out));
        while (out != stop) {
            int16_t s = outsignal[next_carrier_entry(c, step)];
            uint32_t x = (uint32_t)(int32_t)s * f + (s < 0 ? round_up : 0u);
            // Values above 76 overflow the 16-bit sample and wrap.
            *out++ = (Sample)(silence + (Sample)(x >> Shift));
        }
    }
    q.publish();
    pacing.finish();
    store_carrier(c);
}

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
template <typename Sample, typename SampleAt>
static void fill_fm(Sample *out, int32_t pace, SampleAt sample)
{
    QueueReader q;
    TxPacing pacing(pace);
    Carrier c = load_carrier();
    Sample *end = out + TX_BLOCK;
    while (out < end) {
        CarrierStep step = fm_step(q.take());
        Sample *stop = out + samples_for_value(pacing, (int16_t)(end - out));
        while (out != stop)
            *out++ = sample(next_carrier_entry(c, step));
    }
    q.publish();
    pacing.finish();
    store_carrier(c);
}

void txfill_am16(int16_t *out)
{
    fill_am<int16_t, 15>(out, 0);
}

void txfill_am8(uint8_t *out)
{
    fill_am<uint8_t, 23>(out, 128);
}

void txfill_fm16(int16_t *out, int32_t pace)
{
    fill_fm(out, pace,
            [](int16_t entry) { return (int16_t)(outsignal[entry] * 10); });
}

void txfill_fm8(uint8_t *out, int32_t pace)
{
    fill_fm(out, pace, [](int16_t entry) { return outsignal8[entry]; });
}
