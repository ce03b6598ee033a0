// The sample loops of the transmit hooks: each fills one whole block from
// the queue, paced by txphase1, on the carrier txphase.  They are the hot
// part of transmission and the DOS build takes them from assembly
// (platform/dos/txfill.S) instead of txfill.cpp; the bit-exactness test of
// the DOS image holds the two to the same samples.
#ifndef KAVIX_SIGNAL_TXFILL_H
#define KAVIX_SIGNAL_TXFILL_H

#include <stdint.h>

#include "signal/state.h"

// The values come from s's queue; s.txphase and s.txphase1 carry the phase
// and the pacing from block to block.
extern "C" {
// AM at 4800 values per second: value * carrier / 7, and / 1792 + 128.
void txfill_am16(session_state &s, int16_t *out);
void txfill_am8(session_state &s, uint8_t *out);
// FM, `pace` taken from txphase1 per sample: carrier * 10, and / 25 + 128.
void txfill_fm16(session_state &s, int16_t *out, int32_t pace);
void txfill_fm8(session_state &s, uint8_t *out, int32_t pace);
}

#endif
