// The sample loops of the transmit hooks: each fills one whole block from
// the queue, paced by txphase1, on the carrier txphase.  They are the hot
// part of transmission and the DOS build takes them from assembly
// (signal/i386/txfill.S, which takes the constants below from
// signal/i386/offsets.cpp) instead of txfill.cpp; the bit-exactness test of
// the DOS image holds the two to the same samples.
#ifndef KAVIX_SIGNAL_TXFILL_H
#define KAVIX_SIGNAL_TXFILL_H

#include <stdint.h>

#include "signal/state.h"
#include "signal/txblock.h"

enum {
    // AM: a sample is value * carrier / AM_DIVISOR (16-bit), or that / 256
    // + AM8_SILENCE (8-bit), formed as the bits from AM16_SHIFT or AM8_SHIFT
    // up of carrier * ceil(value * 2^AM16_SHIFT / AM_DIVISOR).
    AM_DIVISOR = 7,
    AM16_SHIFT = 15,
    AM8_SHIFT = AM16_SHIFT + 8,  // / 1792 = / (AM_DIVISOR * 256)
    AM8_SILENCE = 128,           // the 8-bit sample's zero

    // FM: a 16-bit sample is the carrier times FM16_GAIN.
    FM16_GAIN = 10,

    // The FM tone of value v steps the phase by k FM_STEP_UNITs a sample,
    // k = (FM_LOW_SLOPE v + FM_LOW_BASE) / samplerate below FM_HIGH_FROM and
    // (FM_HIGH_SLOPE v - FM_HIGH_OFFSET) / samplerate from there on: at the
    // nominal rate about 1500 + 13 v Hz, and 100 (v - 114) Hz (a tone of f Hz
    // steps f turns a second, f * FM_TURN_STEPS / samplerate units a sample).
    FM_STEP_UNIT = 1000,
    FM_TURN_STEPS = PHASE_TURN / FM_STEP_UNIT,        // 3600
    FM_ENTRY_STEPS = PHASE_PER_ENTRY / FM_STEP_UNIT,  // 10
    FM_HIGH_FROM = 64,
    FM_LOW_SLOPE = FM_TURN_STEPS * 13,      // 46800
    FM_LOW_BASE = FM_TURN_STEPS * 1500,     // 5400000
    FM_HIGH_SLOPE = FM_TURN_STEPS * 100,    // 360000
    FM_HIGH_OFFSET = FM_TURN_STEPS * 11400  // 41040000
};

// The values come from s's queue; s.txphase and s.txphase1 carry the phase
// and the pacing from block to block.
extern "C" {
// AM at 4800 values per second.
void txfill_am16(session_state &s, int16_t *out);
void txfill_am8(session_state &s, uint8_t *out);
// FM, `pace` taken from txphase1 per sample: carrier * FM16_GAIN, and
// / 25 + 128 (outsignal8, signal/modulate.h).
void txfill_fm16(session_state &s, int16_t *out, int32_t pace);
void txfill_fm8(session_state &s, uint8_t *out, int32_t pace);
}

#endif
