// The transmit sample loops in C++ (the DOS build has them in assembly).
//
// AM: a sample is value * carrier / 7 (16-bit) or value * carrier / 1792 +
// 128 (8-bit), both truncated towards zero (the constants in
// signal/txfill.h).  The division is done once per value: with F =
// ceil(value * 2^15 / 7), carrier * F + (carrier < 0 ? 2^K - 1 : 0) holds the
// quotient in its bits K and up (K = AM16_SHIFT, 15, for / 7, AM8_SHIFT, 23,
// for / 1792), exactly, for every value 0 ... 255 and carrier within +-3000
// (checked against the division for all of them).  The sum may pass 32 bits;
// only the bits below 31 are used, and those wrap correctly.
#include "signal/txfill.h"

#include "config/calib.h"
#include "signal/modulate.h"
#include "signal/queue.h"
#include "signal/pacing.h"
#include "signal/state.h"
#include "signal/txblock.h"
#include "platform/platform.h"

// The carrier phase txphase (1/10000 degree, within one turn) as the sine
// table entry in the high half and the rest within the entry (below 10000)
// in the low half, so that a sample costs one subtraction, two rare
// corrections and no division.  A block loads it, steps it and stores it.
typedef int32_t Carrier;

enum {
    PART_SPAN =
        65536 -
        PHASE_PER_ENTRY,  // what a borrow out of the low half adds to it
    TABLE_ENTRIES = PHASE_TURN / PHASE_PER_ENTRY
};

// A phase step split the same way.  The phase moves back by the step and is
// kept within one turn; a negative step (which moves it forward) is the same
// as that step plus one turn, so every step is taken as one in [0, turn).
typedef int32_t CarrierStep;

static HOT_INLINE CarrierStep carrier_step(int32_t step)
{
    if (step < 0)
        step += PHASE_TURN;
    return (step / PHASE_PER_ENTRY) * 65536 + step % PHASE_PER_ENTRY;
}

static HOT_INLINE Carrier load_carrier(const session_state &s)
{
    return (s.txphase / PHASE_PER_ENTRY) * 65536 + s.txphase % PHASE_PER_ENTRY;
}

static HOT_INLINE void store_carrier(session_state &s, Carrier c)
{
    s.txphase = (c >> 16) * PHASE_PER_ENTRY + (uint16_t)c;
}

// Moves the phase back by one step and returns the sine table index there.
static HOT_INLINE int16_t next_carrier_entry(Carrier &c, CarrierStep s)
{
    int32_t p = c - s;
    if ((uint16_t)p >= PHASE_PER_ENTRY)
        p -= PART_SPAN;  // the low half borrowed from the entry
    if (p < 0)
        p += (int32_t)TABLE_ENTRIES * 65536;
    c = p;
    return (int16_t)(p >> 16);
}

// The transmit pacing: each value adds realsamplerate to txphase1, each
// sample takes `pace` from it while more than `pace` is left, and a value
// lasts until then.  A value normally lasts `whole` or `whole + 1` samples
// (the shared quick step); what does not fit that (the first value of a
// session, a rate that takes more than the rest of the block) goes the long
// way, by one division.  A value the block's end cuts off is still owed
// what txphase1 holds above `pace`: it is kept (txcurrent) and plays those
// samples first in the next block filled, so that every value lasts its
// share across the blocks; what is owed is never more than one value's
// share, so the accumulator stays within realsamplerate + pace.  The
// accumulator is kept local for the block.
struct tx_pacing {
    session_state &s;
    pacing_step step;
    int32_t acc;
    tx_pacing(session_state &state, int32_t pace)
        : s(state), acc(state.txphase1)
    {
        step.data = pace;
        step.whole = 0;
        step.part = 0;
        if (pace > 0) {
            step.whole = realsamplerate / pace;
            step.part = realsamplerate % pace;
        }
    }
    // `current` is the last value's step or factor.
    void finish(int32_t current)
    {
        s.txphase1 = acc;
        s.txcurrent = current;
    }
};

// The n samples of a value, at most `left`, taken from the accumulator
// (without a positive pace: all `left`).
static HOT_INLINE int16_t take_samples(tx_pacing &t, int32_t p, int16_t left)
{
    const int32_t pace = t.step.data;
    int32_t n = pace > 0 ? (p - 1) / pace : left;
    if (n > left)
        n = left;
    t.acc = p - n * pace;
    return (int16_t)n;
}

// How many of the block's samples the value cut off at the last filled
// block's end still lasts: none when there is none.
static HOT_INLINE int16_t samples_owed(tx_pacing &t)
{
    if (t.acc <= t.step.data)
        return 0;
    return take_samples(t, t.acc, TX_BLOCK);
}

// How many of the `left` samples still free in the block the value just
// taken lasts.
static HOT_INLINE int16_t samples_for_value(tx_pacing &t, int16_t left)
{
    const int32_t pace = t.step.data;
    int32_t p = t.acc;
    if (p >= 1 && p <= pace && t.step.whole < left) {
        int32_t n = quick_step(t.step, p);
        t.acc = p;
        return (int16_t)n;
    }
    p += realsamplerate;
    if (p <= pace) {
        t.acc = p;
        return 0;
    }
    return take_samples(t, p, left);
}

static HOT_INLINE uint32_t am_factor(uint8_t v)
{
    return ((uint32_t)v * (1u << AM16_SHIFT) + (uint32_t)(AM_DIVISOR - 1)) /
           (uint32_t)AM_DIVISOR;
}

template <typename Sample, int Shift>
static void fill_am(session_state &s, Sample *out, Sample silence)
{
    const uint32_t round_up = (1u << Shift) - 1u;
    queue_reader q(s.queue);
    tx_pacing pacing(s, FIXED_PACE);
    Carrier c = load_carrier(s);
    CarrierStep step = carrier_step(AddPhase);
    Sample *end = out + TX_BLOCK;
    uint32_t f = (uint32_t)s.txcurrent;
    Sample *stop = out + samples_owed(pacing);
    for (;;) {
        while (out != stop) {
            int16_t w = outsignal[next_carrier_entry(c, step)];
            uint32_t x = (uint32_t)(int32_t)w * f + (w < 0 ? round_up : 0u);
            // Values above 76 overflow the 16-bit sample and wrap.
            *out++ = (Sample)(silence + (Sample)(x >> Shift));
        }
        if (out == end)
            break;
        f = am_factor(q.take());
        stop = out + samples_for_value(pacing, (int16_t)(end - out));
    }
    q.publish();
    pacing.finish((int32_t)f);
    store_carrier(s, c);
}

// Fills the block from `out` on, one tone per queued value (its step from
// fm_steps, signal/modulate.h), `pace` taken from txphase1 per sample.
template <typename Sample, typename SampleAt>
static void fill_fm(session_state &s, Sample *out, int32_t pace,
                    SampleAt sample)
{
    queue_reader q(s.queue);
    tx_pacing pacing(s, pace);
    Carrier c = load_carrier(s);
    Sample *end = out + TX_BLOCK;
    CarrierStep step = s.txcurrent;
    Sample *stop = out + samples_owed(pacing);
    for (;;) {
        while (out != stop)
            *out++ = sample(next_carrier_entry(c, step));
        if (out == end)
            break;
        step = fm_steps[q.take()];
        stop = out + samples_for_value(pacing, (int16_t)(end - out));
    }
    q.publish();
    pacing.finish(step);
    store_carrier(s, c);
}

void txfill_am16(session_state &s, int16_t *out)
{
    fill_am<int16_t, AM16_SHIFT>(s, out, 0);
}

void txfill_am8(session_state &s, uint8_t *out)
{
    fill_am<uint8_t, AM8_SHIFT>(s, out, AM8_SILENCE);
}

void txfill_fm16(session_state &s, int16_t *out, int32_t pace)
{
    fill_fm(s, out, pace, [](int16_t entry) {
        return (int16_t)(outsignal[entry] * FM16_GAIN);
    });
}

void txfill_fm8(session_state &s, uint8_t *out, int32_t pace)
{
    fill_fm(s, out, pace, [](int16_t entry) { return outsignal8[entry]; });
}
