// The value walk of quadrature FM reception: every value of the block from
// the readings processqfm16 left in qfm, queued, the read position stepped
// as every receive hook steps it.  The DOS build has it in assembly
// (signal/i386/qfmvalues.S) instead of qfmvalues.cpp, held to the same
// values by the bit-exactness test of the DOS image.
#ifndef KAVIX_SIGNAL_QFMVALUES_H
#define KAVIX_SIGNAL_QFMVALUES_H

#include <stdint.h>

#include "platform/platform.h"
#include "signal/state.h"

// The walk over the block prepared in qfm, with the pacing and the queue of s.
extern "C" void qfm_values(session_state &s, const void *block);

#endif
