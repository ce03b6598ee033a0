// What the transmit hooks share: the carrier, the pacing of values into
// samples and the size of the blocks they refill.  All of it runs once per
// sample or once per value inside the card's interrupt, so it is inline.
#ifndef KAVIX_DSP_TXBLOCK_H
#define KAVIX_DSP_TXBLOCK_H

#include <stdint.h>

#include "platform/platform.h"

#include "config/calib.h"
#include "dsp/session.h"

enum {
    TX_BLOCK = SESSION_BLOCK,  // samples per block, as the hooks take it
    FIXED_PACE = 48000,      // AM and 8-bit FM: 4800 values a second, in tenths
    PHASE_TURN = 3600000,    // one turn in 1/10000 degree
    PHASE_PER_ENTRY = 10000  // one degree: one entry of outsignal
};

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

HOT_INLINE CarrierStep carrier_step(int32_t step)
{
    if (step < 0)
        step += PHASE_TURN;
    return (step / PHASE_PER_ENTRY) * 65536 + step % PHASE_PER_ENTRY;
}

HOT_INLINE Carrier load_carrier(void)
{
    return (txphase / PHASE_PER_ENTRY) * 65536 + txphase % PHASE_PER_ENTRY;
}

HOT_INLINE void store_carrier(Carrier c)
{
    txphase = (c >> 16) * PHASE_PER_ENTRY + (uint16_t)c;
}

// Moves the phase back by one step and returns the sine table index there.
HOT_INLINE int16_t next_carrier_entry(Carrier &c, CarrierStep s)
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
// lasts until then or until the block is full.  A value normally lasts
// `whole` or `whole + 1` samples, decided by one addition; what does not fit
// that (the first value of a session, a value cut off by the block's end, a
// rate that takes more than the rest of the block) goes the long way, by one
// division.  The accumulator is kept local for the block.
struct TxPacing {
    int32_t pace, whole, part, acc;
    explicit TxPacing(int32_t p) : pace(p), whole(0), part(0), acc(txphase1)
    {
        if (p > 0) {
            whole = realsamplerate / p;
            part = realsamplerate % p;
        }
    }
    void finish() { txphase1 = acc; }
};

// How many of the `left` samples still free in the block the value just
// taken lasts.
HOT_INLINE int16_t samples_for_value(TxPacing &t, int16_t left)
{
    int32_t p = t.acc;
    if (p >= 1 && p <= t.pace && t.whole < left) {
        int32_t n = t.whole;
        p += t.part;
        if (p > t.pace) {
            p -= t.pace;
            n++;
        }
        t.acc = p;
        return (int16_t)n;
    }
    p += realsamplerate;
    int32_t n = 0;
    if (p > t.pace) {
        n = t.pace > 0 ? (p - 1) / t.pace : left;
        if (n > left)
            n = left;
        p -= n * t.pace;
    }
    t.acc = p;
    return (int16_t)n;
}

#endif
